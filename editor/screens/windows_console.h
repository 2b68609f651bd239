// The console device on Windows (windows/windows_console.cc): the keyboard
// read as the console's input records, the screen written to the console.
//
// - Output goes through the console's virtual-terminal processing where the
//   console has it; where it has not (an older console host), the screen
//   model's sequences are taken apart (output_sequences.h) and done by the
//   console's screen-buffer calls, the alternate screen a screen buffer of
//   its own. The cells are the same either way. Text is UTF-8, written to
//   the console as UTF-16, whatever the console's code page.
// - Keys are read with ReadConsoleInputW and turned into the bytes the
//   screen model decodes, by virtual key: <ESC>, <ENTER>, <BACKSPACE>, every
//   printable ASCII character, and Ctrl with a letter (Ctrl-L, Ctrl-U);
//   every other key (arrows, function keys, Alt with a key, characters
//   beyond ASCII) is ignored.
// - Ctrl-C, Ctrl-Break and a closed window are the console's control events
//   (editor/signals/console_control.h): a wait for a key gives way to them.
// - A new window size comes as a WINDOW_BUFFER_SIZE_EVENT among the input
//   records, noted as kResized. There is no job control: Ctrl-Z is a key
//   like any other, and no suspension is ever noted.
//
// When standard input is not a console, nothing of the console is touched:
// standard input is a script read as bytes, and the screen's bytes go to
// standard output unchanged (LF line ends, as on Linux) when it is no
// console either.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "editor/screens/console_device.h"

namespace keldrin {

class WindowsConsole final : public ConsoleDevice {
 public:
  // The standard input, output and error handles. When the keyboard is the
  // console and standard output is not, the screen goes to the console
  // itself (CONOUT$), where the keys are typed.
  WindowsConsole();
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  bool keyboardIsTerminal() const override;
  bool screenIsTerminal() const override;
  bool errorsOnScreen() const override;
  // The screen is the console opened for it, standard output something
  // else (a file, a pipe).
  bool screenOpenedApart() const;

  void enterRawMode() override;
  void leaveRawMode() override;
  void watchEvents() override;
  void stopWatchingEvents() override;

  KeyWait waitForKey(int timeoutMs) override;
  unsigned char takeKey() override;
  void discardTyped() override;
  ByteSource& scriptBytes() override;

  std::optional<WindowSize> windowSize() override;
  bool takeEvent(ConsoleEvent event) override;
  // No job control on Windows: returns at once.
  void stopUntilContinued() override {}

  int writeScreen(std::string_view bytes) override;
  int writeError(std::string_view bytes) override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace keldrin
