#include "editor/screens/real_terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "editor/core/interrupt.h"

namespace keldrin {
namespace {

// How long to wait after ESC for the rest of an arrow or function key's
// sequence; a lone ESC is the <ESC> key.
constexpr int kEscapeWaitMs = 50;

// What the atexit handler puts right when the program exits while a
// terminal or a raw mode guard still lives.
struct ExitRepair {
  RealTerminal* terminal = nullptr;  // whose buffered output is sent
  int rawModeFd = -1;                // whose mode is restored
  termios rawModeSaved{};
};
ExitRepair exitRepair;

void repairTerminalAtExit() {
  if (exitRepair.terminal != nullptr) exitRepair.terminal->flush();
  if (exitRepair.rawModeFd >= 0) {
    // Nothing is left to do at exit if the terminal refuses.
    (void)tcsetattr(exitRepair.rawModeFd, TCSANOW, &exitRepair.rawModeSaved);
  }
}

void registerExitRepairOnce() {
  static const bool registered = std::atexit(repairTerminalAtExit) == 0;
  (void)registered;
}

// Writes all of data, resuming after partial writes and signals; returns 0,
// or the errno of the write that failed.
int writeFully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// Hands every byte the user typed for a word to the cursor, since the
// terminal echoes the typed line at the cursor.
class EchoTracker final : public ByteSource {
 public:
  EchoTracker(ByteSource& typed, ScreenCursor& cursor) : typed_(typed), cursor_(cursor) {}
  std::optional<unsigned char> nextByte() override {
    std::optional<unsigned char> byte = typed_.nextByte();
    if (byte == '\n') {
      cursor_.lineBreak();
    } else if (byte && isPrintableKey(*byte)) {
      cursor_.advance();
    }
    return byte;
  }

 private:
  ByteSource& typed_;
  ScreenCursor& cursor_;
};

}  // namespace

RawModeGuard::RawModeGuard(int fd) : fd_(fd) {
  if (tcgetattr(fd_, &saved_) != 0) return;
  termios raw = saved_;
  // ICRNL off: <ENTER> arrives as CR, and Ctrl-J as LF, both unchanged.
  // IXON off: Ctrl-S and Ctrl-Q are keys instead of stopping the output.
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  // ICANON off: each key is available at once, not after a whole line.
  // ECHO off: keys are echoed by the program, where the screen wants them.
  // IEXTEN off: Ctrl-V and Ctrl-O are keys too.
  // ISIG stays on: Ctrl-C still raises SIGINT, which abandons the run.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_cc[VMIN] = 1;  // a read returns as soon as one byte is there
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &raw) != 0) return;
  active_ = true;
  registerExitRepairOnce();
  exitRepair.rawModeFd = fd_;
  exitRepair.rawModeSaved = saved_;
}

RawModeGuard::~RawModeGuard() {
  if (!active_) return;
  // A terminal that refuses its old mode leaves nothing else to try.
  (void)tcsetattr(fd_, TCSANOW, &saved_);
  if (exitRepair.rawModeFd == fd_) exitRepair.rawModeFd = -1;
}

CanonicalModeGuard::CanonicalModeGuard(int fd, const termios& lineMode) : fd_(fd) {
  if (tcgetattr(fd_, &saved_) != 0) return;
  termios typing = lineMode;
  typing.c_iflag |= ICRNL;  // <ENTER> ends the line
  typing.c_lflag |= ICANON | ECHO;
  active_ = tcsetattr(fd_, TCSANOW, &typing) == 0;
}

CanonicalModeGuard::~CanonicalModeGuard() {
  if (active_) (void)tcsetattr(fd_, TCSANOW, &saved_);
}

RealTerminal::RealTerminal(int inputFd, int outputFd, int errorFd)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      errorFd_(errorFd),
      inputIsTerminal_(isatty(inputFd) == 1),
      input_(inputFd),
      script_(input_) {
  registerExitRepairOnce();
  exitRepair.terminal = this;
  if (inputIsTerminal_) rawMode_.emplace(inputFd_);
}

RealTerminal::~RealTerminal() {
  flush();
  if (exitRepair.terminal == this) exitRepair.terminal = nullptr;
}

// The only escape sequences sent (ECMA-48), no colours or attributes:
//   CUP  ESC [ row ; column H   cursor to (row, column)
//   ED   ESC [ 2 J              erase the whole display
//   EL   ESC [ K                erase from the cursor to the end of the row
// Besides them only CR LF, to scroll at the bottom row.

void RealTerminal::clear() {
  append("\x1b[2J");
  cursor_.moveTo(1, 1);
  appendCursorPosition();
}

void RealTerminal::setPosition(int row, int column) {
  cursor_.moveTo(row, column);
  appendCursorPosition();
}

void RealTerminal::appendCursorPosition() {
  char sequence[24];
  int length =
      std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", cursor_.row(), cursor_.column());
  append(std::string_view(sequence, static_cast<std::size_t>(length)));
  repositionPending_ = false;
}

// The cursor is moved explicitly at every wrap, so that the screen keeps
// its 80 columns on a wider terminal too.
void RealTerminal::followCursor(CursorMove move) {
  if (move == CursorMove::kNextRow) {
    appendCursorPosition();
  } else if (move == CursorMove::kScrolled) {
    append("\r\n\x1b[K");
  }
}

void RealTerminal::write(std::string_view text) {
  for (char c : text) {
    if (repositionPending_) appendCursorPosition();
    if (c == '\n') {
      followCursor(cursor_.lineBreak());
    } else {
      append(std::string_view(&c, 1));
      followCursor(cursor_.advance());
    }
  }
}

void RealTerminal::append(std::string_view bytes) {
  for (char c : bytes) {
    if (used_ == sizeof buffer_) flush();
    buffer_[used_++] = c;
  }
}

void RealTerminal::flush() {
  std::size_t size = std::exchange(used_, 0);
  if (size == 0 || screenFailed_) return;
  int error = writeFully(outputFd_, buffer_, size);
  if (error == 0) return;
  screenFailed_ = true;
  if (outputError_ == 0) outputError_ = error;
}

void RealTerminal::writeErrorLine(std::string_view text) {
  flush();
  int error = writeFully(errorFd_, text.data(), text.size());
  if (error == 0) error = writeFully(errorFd_, "\n", 1);
  if (outputError_ == 0) outputError_ = error;
  // On a terminal the text has moved the cursor.
  repositionPending_ = true;
}

int RealTerminal::readKey() {
  flush();
  return inputIsTerminal_ ? readTerminalKey() : script_.readKey();
}

int RealTerminal::readKeyEcho() {
  int key = readKey();
  if (isPrintableKey(key)) writeChar(static_cast<char>(key));
  return key;
}

std::optional<std::string> RealTerminal::readWord(std::size_t maxLength) {
  flush();
  return inputIsTerminal_ ? readTypedWord(maxLength) : script_.readWord(maxLength);
}

int RealTerminal::readTerminalKey() {
  for (;;) {
    std::optional<unsigned char> byte = input_.nextByte();
    if (!byte) return kKeyEndOfInput;
    if (*byte == '\r' || *byte == '\n') return kKeyEnter;
    if (*byte != kKeyEscape) return *byte;
    if (!input_.byteArrivesWithin(kEscapeWaitMs)) {
      return interruptRequested() ? kKeyEndOfInput : kKeyEscape;
    }
    skipEscapeSequence();
  }
}

// Takes the rest of a key's sequence after its ESC: CSI (ESC [, parameter
// bytes, a final byte from 0x40 to 0x7E; the Linux console's function keys
// put a second '[' first), SS3 (ESC O and one byte), or any other single
// byte (a key pressed with Alt). The whole sequence is one ignored key.
void RealTerminal::skipEscapeSequence() {
  std::optional<unsigned char> introducer = input_.nextByte();
  if (introducer == 'O') {
    if (input_.byteArrivesWithin(kEscapeWaitMs)) (void)input_.nextByte();
    return;
  }
  if (introducer != '[') return;
  bool first = true;
  while (input_.byteArrivesWithin(kEscapeWaitMs)) {
    std::optional<unsigned char> byte = input_.nextByte();
    if (!byte) return;
    bool consoleBracket = first && *byte == '[';
    first = false;
    if (!consoleBracket && *byte >= 0x40 && *byte <= 0x7E) return;
  }
}

std::optional<std::string> RealTerminal::readTypedWord(std::size_t maxLength) {
  std::optional<CanonicalModeGuard> lineMode;
  if (rawMode_ && rawMode_->active()) lineMode.emplace(inputFd_, rawMode_->saved());
  EchoTracker typed(input_, cursor_);
  ScriptedInput line(typed);
  std::optional<std::string> word = line.readWord(maxLength);
  repositionPending_ = true;
  return word;
}

}  // namespace keldrin
