// The console device on POSIX: the keyboard on a descriptor (standard input),
// put into non-canonical mode with termios when it is a terminal; the screen
// and the error output on two more (standard output and error); the window's
// size by TIOCGWINSZ; Ctrl-Z, fg and new window sizes by their signals
// (terminal_events.h). When standard input is not a terminal no termios call
// is made at all, and its bytes are a script (scripted_input.h).
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "editor/screens/console_device.h"
#include "editor/screens/descriptor_reader.h"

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
  // The mode found on entry, given back for a suspension; then raw again.
  void restoreSaved();
  void setRaw();

 private:
  int fd_;
  termios saved_{};
  termios raw_{};
  bool active_ = false;
};

class PosixConsole final : public ConsoleDevice {
 public:
  // Standard input, output and error unless tests give other descriptors.
  explicit PosixConsole(int inputFd = 0, int outputFd = 1, int errorFd = 2);
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  bool keyboardIsTerminal() const override { return keyboardIsTerminal_; }
  bool screenIsTerminal() const override { return screenIsTerminal_; }
  bool errorsOnScreen() const override { return errorsOnScreen_; }

  void enterRawMode() override;
  void leaveRawMode() override;
  void watchEvents() override;
  void stopWatchingEvents() override;

  KeyWait waitForKey(int timeoutMs) override;
  unsigned char takeKey() override { return input_.take(); }
  void discardTyped() override;
  ByteSource& scriptBytes() override { return input_; }

  std::optional<WindowSize> windowSize() override;
  bool takeEvent(ConsoleEvent event) override;
  void stopUntilContinued() override;

  int writeScreen(std::string_view bytes) override;
  int writeError(std::string_view bytes) override;

 private:
  int writeFully(int fd, std::string_view bytes);

  int outputFd_;
  int errorFd_;
  bool keyboardIsTerminal_;
  bool screenIsTerminal_;
  bool errorsOnScreen_;
  bool watchingEvents_ = false;
  DescriptorReader input_;
  std::optional<RawModeGuard> rawMode_;
  // How long the writes may still wait for room once the run is
  // interrupted.
  std::chrono::milliseconds interruptedWaitLeft_;
};

// Where the screen goes. Standard output, unless the keys are typed on a
// terminal and standard output is none (KELDRIN TOWN >file): then that
// terminal, the controlling one, opened again as /dev/tty, so the screen
// is seen where the keys are typed. A script on standard input keeps the
// screen on standard output, whatever it is.
struct ScreenOutput {
  int fd = -1;          // -1 when the screen has nowhere to go
  bool opened = false;  // fd was opened here, for the caller to close
  std::string refusal;  // why not, when fd is -1: the terminal's side of it
};
ScreenOutput screenOutputFor(int inputFd, int outputFd);

}  // namespace keldrin
