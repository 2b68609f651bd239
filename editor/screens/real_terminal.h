// The terminal the editor runs on: the screen model over a console device
// (console_device.h). The screen is written with ECMA-48 escape sequences
// alone, the keys are decoded from the bytes the keyboard sends, and a word
// is edited on its line here; the device only moves the bytes.
//
// Screen output is collected in one fixed buffer and sent before every key
// or word read, at flush(), when the terminal is destroyed and, should the
// program exit while it lives, from an atexit handler.
//
// When the keyboard is a terminal, keys are read one at a time without echo
// for as long as the RealTerminal lives, and a word is typed on a line that
// the editor echoes and lets the user correct (<BACKSPACE>, Ctrl-U). When
// the screen is that terminal too, the editor works as a
// full-screen program: on the alternate screen, leaving the user's screen
// as it was; it keeps a copy of the 25x80 cells it drew, so that it can draw
// them again whole after Ctrl-L, a new window size or a suspension
// (Ctrl-Z, then fg); a window smaller than 25x80 shows a line asking for
// more room instead, and a line saying that <ESC> and Ctrl-C still exit,
// and takes no other key, until it is large enough. At the end the message
// line (the failure text, or "All done") is printed on the user's screen
// unless the caller tells the end itself.
//
// When the keyboard is not a terminal, its mode is left alone and input
// follows the contract of scripted_input.h.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "editor/screens/console_device.h"
#include "editor/screens/cursor.h"
#include "editor/screens/scripted_input.h"
#include "editor/screens/terminal.h"

namespace keldrin {

class RealTerminal final : public Terminal {
 public:
  // The device must outlive the terminal.
  explicit RealTerminal(ConsoleDevice& device);
  ~RealTerminal() override;
  RealTerminal(const RealTerminal&) = delete;
  RealTerminal& operator=(const RealTerminal&) = delete;

  void clear() override;
  void setPosition(int row, int column) override;
  void write(std::string_view text) override;
  int readKey() override;
  int readKeyEcho() override;
  std::optional<std::string> readWord(std::size_t maxLength) override;
  void writeErrorLine(std::string_view text) override;
  void flush() override;

  // Leaves the full screen: the user's screen back, the terminal's mode
  // restored and the message line printed. Done once, by the destructor or
  // at exit.
  void finish();

  bool inputIsTerminal() const { return inputIsTerminal_; }
  bool fullScreen() const { return fullScreen_; }
  bool errorOnScreen() const { return errorOnScreen_; }
  // Leaves the message line unprinted when the full screen is left: the
  // caller tells the end of the run in its own words instead.
  void leaveMessageLineUnprinted() { printMessageLine_ = false; }
  // errno of the first write to the screen or the error output that failed;
  // 0 while every write succeeded. Screen output stops after its first
  // failure; the error output is still tried.
  int outputError() const { return outputError_; }

 private:
  void put(char c, bool send);
  char* cellAtCursor();
  void followCursor(CursorMove move, bool send);
  void append(std::string_view bytes);
  void appendCursorPosition();
  void sendBuffer();
  void sendNow(std::string_view bytes);

  void serviceEvents();
  void suspend();
  void resume();
  void measure();
  void redraw();
  std::string finalMessage() const;

  int readTerminalKey();
  void skipEscapeSequence();
  std::optional<std::string> readTypedWord(std::size_t maxLength);
  void eraseTyped(std::string& line, std::size_t count);

  ConsoleDevice& device_;
  bool inputIsTerminal_;
  bool fullScreen_;
  bool errorOnScreen_;  // the error output is that terminal too
  bool printMessageLine_ = true;
  ScriptedInput script_;
  ScreenCursor cursor_;
  // Every cell as drawn, for a redraw.
  std::array<std::array<char, kScreenColumns>, kScreenRows> cells_;
  // The terminal's cursor may differ from cursor_ (after error output on
  // another screen): the next character written goes to cursor_ first.
  bool repositionPending_ = false;
  bool onAlternateScreen_ = false;
  bool redrawPending_ = false;
  bool tooSmall_ = false;
  int rows_ = kScreenRows;  // the window's size, as last measured
  int columns_ = kScreenColumns;
  char buffer_[4096];
  std::size_t used_ = 0;
  bool screenFailed_ = false;
  int outputError_ = 0;
  bool finished_ = false;
};

}  // namespace keldrin
