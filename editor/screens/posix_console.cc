#include "editor/screens/posix_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "editor/screens/input_wait.h"
#include "editor/screens/terminal_events.h"

namespace keldrin {
namespace {

// Once the run is interrupted, the screen and the error output may wait for
// room this long in all; after that only what they take at once is written,
// so that a terminal that reads nothing cannot hold the cleanup.
constexpr std::chrono::milliseconds kInterruptedWritesWait{250};

// The terminal whose mode the atexit handler restores, should the program
// exit while a raw mode guard lives.
struct ExitRepair {
  int fd = -1;
  termios saved{};
};
ExitRepair exitRepair;

void restoreModeAtExit() {
  // Nothing is left to do at exit if the terminal refuses.
  if (exitRepair.fd >= 0) (void)tcsetattr(exitRepair.fd, TCSANOW, &exitRepair.saved);
}

void registerExitRepairOnce() {
  static const bool registered = std::atexit(restoreModeAtExit) == 0;
  (void)registered;
}

// Waits until fd takes output, at most what is left of `wait`, and takes
// the time spent from it; false when fd took nothing.
bool writableWithin(int fd, std::chrono::milliseconds& wait) {
  const auto start = std::chrono::steady_clock::now();
  pollfd ready{fd, POLLOUT, 0};
  int count;
  while ((count = ::poll(&ready, 1, static_cast<int>(wait.count()))) < 0 && errno == EINTR) {
  }
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  wait = std::max(wait - spent, std::chrono::milliseconds(0));
  return count > 0;
}

TerminalEvent terminalEventOf(ConsoleEvent event) {
  switch (event) {
    case ConsoleEvent::kSuspend:
      return TerminalEvent::kSuspend;
    case ConsoleEvent::kContinued:
      return TerminalEvent::kContinued;
    case ConsoleEvent::kResized:
      break;
  }
  return TerminalEvent::kResized;
}

}  // namespace

// Writes all of the bytes, resuming after partial writes and other signals;
// returns 0, or the errno of the write that failed. Once an interrupting
// signal has arrived, a blocked write gives up at once (kGivenUp), and so
// does a later one when the output takes nothing within what is left of
// the wait allowed after the interrupt.
int PosixConsole::writeFully(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    if (interruptNoted() && !writableWithin(fd, interruptedWaitLeft_)) return kGivenUp;
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) {
      if (interruptNoted()) return kGivenUp;
      continue;
    }
    if (written < 0) return errno;
    if (written == 0) return EIO;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

RawModeGuard::RawModeGuard(int fd) : fd_(fd) {
  if (tcgetattr(fd_, &saved_) != 0) return;
  raw_ = saved_;
  // ICRNL off: <ENTER> arrives as CR, and Ctrl-J as LF, both unchanged.
  // IXON off: Ctrl-S and Ctrl-Q are keys instead of stopping the output.
  raw_.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  // ICANON off: each key is available at once, not after a whole line.
  // ECHO off: keys are echoed by the program, where the screen wants them.
  // IEXTEN off: Ctrl-V and Ctrl-O are keys too.
  // ISIG stays on: Ctrl-C and Ctrl-\ still raise SIGINT and SIGQUIT, which
  // abandon the run, and Ctrl-Z SIGTSTP, which suspends it.
  raw_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw_.c_cc[VMIN] = 1;  // a read returns as soon as one byte is there
  raw_.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &raw_) != 0) return;
  active_ = true;
  registerExitRepairOnce();
  exitRepair.fd = fd_;
  exitRepair.saved = saved_;
}

RawModeGuard::~RawModeGuard() {
  restoreSaved();
  if (active_ && exitRepair.fd == fd_) exitRepair.fd = -1;
}

void RawModeGuard::restoreSaved() {
  // A terminal that refuses its old mode leaves nothing else to try.
  if (active_) (void)tcsetattr(fd_, TCSANOW, &saved_);
}

void RawModeGuard::setRaw() {
  if (active_) (void)tcsetattr(fd_, TCSANOW, &raw_);
}

PosixConsole::PosixConsole(int inputFd, int outputFd, int errorFd)
    : outputFd_(outputFd),
      errorFd_(errorFd),
      keyboardIsTerminal_(isatty(inputFd) == 1),
      screenIsTerminal_(keyboardIsTerminal_ && isatty(outputFd) == 1),
      errorsOnScreen_(screenIsTerminal_ && isatty(errorFd) == 1),
      input_(inputFd),
      interruptedWaitLeft_(kInterruptedWritesWait) {}

PosixConsole::~PosixConsole() {
  rawMode_.reset();
  stopWatchingEvents();
}

void PosixConsole::enterRawMode() {
  if (!keyboardIsTerminal_) return;
  if (rawMode_) {
    rawMode_->setRaw();
  } else {
    rawMode_.emplace(input_.fd());
  }
}

void PosixConsole::leaveRawMode() {
  if (rawMode_) rawMode_->restoreSaved();
}

void PosixConsole::watchEvents() {
  if (watchingEvents_) return;
  installTerminalEventHandlers();
  watchingEvents_ = true;
}

void PosixConsole::stopWatchingEvents() {
  if (!watchingEvents_) return;
  removeTerminalEventHandlers();
  watchingEvents_ = false;
}

ConsoleDevice::KeyWait PosixConsole::waitForKey(int timeoutMs) {
  switch (input_.wait(timeoutMs, {terminalEventSignals(), terminalEventNoted})) {
    case DescriptorReader::Wait::kByte:
      return KeyWait::kKey;
    case DescriptorReader::Wait::kTimedOut:
      return KeyWait::kTimedOut;
    case DescriptorReader::Wait::kInterrupted:
      return KeyWait::kInterrupted;
    case DescriptorReader::Wait::kWoken:
      return KeyWait::kEvent;
    case DescriptorReader::Wait::kEnded:
      break;
  }
  return KeyWait::kEnded;
}

void PosixConsole::discardTyped() {
  (void)tcflush(input_.fd(), TCIFLUSH);
  input_.forgetBuffered();
}

std::optional<WindowSize> PosixConsole::windowSize() {
  winsize size{};
  if (ioctl(outputFd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return WindowSize{size.ws_row, size.ws_col};
}

bool PosixConsole::takeEvent(ConsoleEvent event) {
  return takeTerminalEvent(terminalEventOf(event));
}

// The continuation that ends the stop is no event of its own.
void PosixConsole::stopUntilContinued() {
  keldrin::stopUntilContinued();
  (void)takeTerminalEvent(TerminalEvent::kContinued);
}

int PosixConsole::writeScreen(std::string_view bytes) {
  return writeFully(outputFd_, bytes);
}

int PosixConsole::writeError(std::string_view bytes) {
  return writeFully(errorFd_, bytes);
}

ScreenOutput screenOutputFor(int inputFd, int outputFd) {
  if (isatty(inputFd) != 1 || isatty(outputFd) == 1) return {outputFd, false, {}};
  // Only the controlling terminal of the program's session tells its
  // session; /dev/tty is that terminal.
  if (tcgetsid(inputFd) < 0) return {-1, false, "standard input is not the controlling terminal"};
  const int terminal = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return {-1, false, std::string("/dev/tty: ") + std::strerror(errno)};
  return {terminal, true, {}};
}

}  // namespace keldrin
