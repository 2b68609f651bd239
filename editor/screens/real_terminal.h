// The terminal the editor runs on: the screen on standard output, written
// with ECMA-48 escape sequences, and the keyboard on standard input.
//
// Screen output is collected in one fixed buffer and sent before every key
// or word read, at flush(), when the terminal is destroyed and, should the
// program exit while it lives, from an atexit handler.
//
// When standard input is a terminal, keys are read in non-canonical mode
// without echo for as long as the RealTerminal lives; a word is read in
// canonical mode with echo, so that the user can correct what is typed.
// When standard input is not a terminal, no termios call is made at all and
// input follows the contract of scripted_input.h.
#pragma once

#include <termios.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "editor/screens/cursor.h"
#include "editor/screens/scripted_input.h"
#include "editor/screens/terminal.h"

namespace keldrin {

// Puts a terminal into the mode for single-key reads and, when it ends,
// restores exactly the mode it found. Should the program exit while a
// guard is active, an atexit handler restores that mode instead.
class RawModeGuard {
 public:
  explicit RawModeGuard(int fd);
  ~RawModeGuard();
  RawModeGuard(const RawModeGuard&) = delete;
  RawModeGuard& operator=(const RawModeGuard&) = delete;

  // False when the mode could not be read or changed; nothing was changed.
  bool active() const { return active_; }
  // The mode found on entry.
  const termios& saved() const { return saved_; }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

// Nested inside a RawModeGuard: the terminal's line editing and echo, taken
// from the mode found before raw mode, for as long as the guard lives; then
// back to raw mode.
class CanonicalModeGuard {
 public:
  CanonicalModeGuard(int fd, const termios& lineMode);
  ~CanonicalModeGuard();
  CanonicalModeGuard(const CanonicalModeGuard&) = delete;
  CanonicalModeGuard& operator=(const CanonicalModeGuard&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

class RealTerminal final : public Terminal {
 public:
  // Standard input, output and error unless tests give other descriptors.
  explicit RealTerminal(int inputFd = 0, int outputFd = 1, int errorFd = 2);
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

  bool inputIsTerminal() const { return inputIsTerminal_; }
  // errno of the first write to the screen or the error output that failed;
  // 0 while every write succeeded. Screen output stops after its first
  // failure; the error output is still tried.
  int outputError() const { return outputError_; }

 private:
  void append(std::string_view bytes);
  void appendCursorPosition();
  void followCursor(CursorMove move);
  int readTerminalKey();
  void skipEscapeSequence();
  std::optional<std::string> readTypedWord(std::size_t maxLength);

  int inputFd_;
  int outputFd_;
  int errorFd_;
  bool inputIsTerminal_;
  FdByteSource input_;
  ScriptedInput script_;
  std::optional<RawModeGuard> rawMode_;
  ScreenCursor cursor_;
  // The terminal's cursor may differ from cursor_ (after a typed line or
  // error output): the next character written goes to cursor_ first.
  bool repositionPending_ = false;
  char buffer_[4096];
  std::size_t used_ = 0;
  bool screenFailed_ = false;
  int outputError_ = 0;
};

}  // namespace keldrin
