#include "editor/screens/real_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "editor/screens/input_wait.h"
#include "editor/screens/terminal_events.h"

namespace keldrin {
namespace {

// How long to wait after ESC for the rest of an arrow or function key's
// sequence; a lone ESC is the <ESC> key.
constexpr int kEscapeWaitMs = 50;

// Once the run is interrupted, a screen that takes no output within this
// time is given up, so that a blocked terminal cannot hold the cleanup.
constexpr int kInterruptedWriteWaitMs = 100;

// Keys with a meaning of their own at the terminal.
constexpr unsigned char kRedrawKey = 0x0c;     // Ctrl-L
constexpr unsigned char kBackspaceKey = 0x08;  // Ctrl-H
constexpr unsigned char kDeleteKey = 0x7f;     // what <BACKSPACE> sends
constexpr unsigned char kEraseLineKey = 0x15;  // Ctrl-U

// Every escape sequence sent (ECMA-48 and the alternate screen), no colours
// or attributes:
//   CUP  ESC [ row ; column H   cursor to (row, column)
//   ED   ESC [ 2 J              erase the whole display
//   EL   ESC [ K                erase from the cursor to the end of the row
//        ESC [ ? 1049 h / l     the alternate screen on (the cursor saved)
//                               and off (the user's screen back)
// Besides them only CR LF, to scroll at the bottom row.
constexpr std::string_view kEraseDisplay = "\x1b[2J";
constexpr std::string_view kScrollUp = "\r\n\x1b[K";
constexpr std::string_view kAlternateScreenOn = "\x1b[?1049h";
constexpr std::string_view kAlternateScreenOff = "\x1b[?1049l";

// What the atexit handler puts right when the program exits while a
// terminal or a raw mode guard still lives.
struct ExitRepair {
  RealTerminal* terminal = nullptr;  // which is finished
  int rawModeFd = -1;                // whose mode is restored
  termios rawModeSaved{};
};
ExitRepair exitRepair;

void repairTerminalAtExit() {
  if (exitRepair.terminal != nullptr) exitRepair.terminal->finish();
  if (exitRepair.rawModeFd >= 0) {
    // Nothing is left to do at exit if the terminal refuses.
    (void)tcsetattr(exitRepair.rawModeFd, TCSANOW, &exitRepair.rawModeSaved);
  }
}

void registerExitRepairOnce() {
  static const bool registered = std::atexit(repairTerminalAtExit) == 0;
  (void)registered;
}

// Waits until fd takes output; false when it did not within the time.
bool writableWithin(int fd, int timeoutMs) {
  pollfd ready{fd, POLLOUT, 0};
  int count;
  while ((count = ::poll(&ready, 1, timeoutMs)) < 0 && errno == EINTR) {
  }
  return count > 0;
}

// Writes all of data, resuming after partial writes and other signals;
// returns 0, or the errno of the write that failed. Once an interrupting
// signal has arrived, a blocked write gives up at once (EINTR), and so does
// a later one when the output takes nothing for a moment.
int writeFully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    if (interruptNoted() && !writableWithin(fd, kInterruptedWriteWaitMs)) return EINTR;
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) {
      if (interruptNoted()) return EINTR;
      continue;
    }
    if (written < 0) return errno;
    if (written == 0) return EIO;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

int writeFully(int fd, std::string_view bytes) {
  return writeFully(fd, bytes.data(), bytes.size());
}

bool isPrintable(unsigned char byte) {
  return isPrintableKey(byte);
}

// The digits of a row or a column, which the cursor keeps within 1 to 80.
char* putPlaceNumber(char* at, int number) {
  if (number >= 10) *at++ = static_cast<char>('0' + number / 10 % 10);
  *at++ = static_cast<char>('0' + number % 10);
  return at;
}

}  // namespace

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
  exitRepair.rawModeFd = fd_;
  exitRepair.rawModeSaved = saved_;
}

RawModeGuard::~RawModeGuard() {
  restoreSaved();
  if (active_ && exitRepair.rawModeFd == fd_) exitRepair.rawModeFd = -1;
}

void RawModeGuard::restoreSaved() {
  // A terminal that refuses its old mode leaves nothing else to try.
  if (active_) (void)tcsetattr(fd_, TCSANOW, &saved_);
}

void RawModeGuard::setRaw() {
  if (active_) (void)tcsetattr(fd_, TCSANOW, &raw_);
}

KeyboardBytes::Wait KeyboardBytes::wait(int timeoutMs) {
  for (;;) {
    if (start_ < end_) return Wait::kByte;
    if (ended_) return Wait::kEnded;
    InputWait ready = waitForInput(fd_, timeoutMs, {terminalEventSignals(), terminalEventNoted});
    if (ready == InputWait::Interrupted) return Wait::kInterrupted;
    if (ready == InputWait::Woken) return Wait::kEvent;
    if (ready == InputWait::TimedOut) return Wait::kTimedOut;
    if (ready == InputWait::Failed) {
      readError_ = errno;
      ended_ = true;
      continue;
    }
    ssize_t count = ::read(fd_, buffer_, sizeof buffer_);
    if (count > 0) {
      start_ = 0;
      end_ = static_cast<std::size_t>(count);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      if (count < 0) readError_ = errno;
      ended_ = true;
    }
  }
}

void KeyboardBytes::discard() {
  (void)tcflush(fd_, TCIFLUSH);
  start_ = end_ = 0;
}

RealTerminal::RealTerminal(int inputFd, int outputFd, int errorFd)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      errorFd_(errorFd),
      inputIsTerminal_(isatty(inputFd) == 1),
      fullScreen_(inputIsTerminal_ && isatty(outputFd) == 1),
      errorOnScreen_(fullScreen_ && isatty(errorFd) == 1),
      input_(inputFd),
      script_(input_),
      keyboard_(inputFd) {
  for (auto& row : cells_) row.fill(' ');
  registerExitRepairOnce();
  exitRepair.terminal = this;
  if (!inputIsTerminal_) return;
  installTerminalEventHandlers();
  rawMode_.emplace(inputFd_);
  if (!fullScreen_) return;
  sendNow(kAlternateScreenOn);
  onAlternateScreen_ = true;
  measure();
  redrawPending_ = tooSmall_;
}

RealTerminal::~RealTerminal() {
  finish();
  if (exitRepair.terminal == this) exitRepair.terminal = nullptr;
}

void RealTerminal::finish() {
  if (finished_) return;
  flush();
  finished_ = true;
  if (onAlternateScreen_) {
    const std::string lastWords = finalMessage();
    sendNow(kAlternateScreenOff);
    onAlternateScreen_ = false;
    if (rawMode_) rawMode_->restoreSaved();
    if (printMessageLine_ && !lastWords.empty()) sendNow(lastWords + "\n");
  }
  if (inputIsTerminal_) {
    rawMode_.reset();
    removeTerminalEventHandlers();
  }
}

// The message line and the row below it, where a long text or the error
// output goes on, without the blanks around.
std::string RealTerminal::finalMessage() const {
  std::string text(cells_[kScreenRows - 2].begin(), cells_[kScreenRows - 2].end());
  text.append(cells_[kScreenRows - 1].begin(), cells_[kScreenRows - 1].end());
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

void RealTerminal::clear() {
  for (auto& row : cells_) row.fill(' ');
  append(kEraseDisplay);
  cursor_.moveTo(1, 1);
  appendCursorPosition();
}

void RealTerminal::setPosition(int row, int column) {
  cursor_.moveTo(row, column);
  appendCursorPosition();
}

// CUP, "\x1b[%d;%dH" with the cursor's row and column.
void RealTerminal::appendCursorPosition() {
  char sequence[8] = {'\x1b', '['};
  char* at = putPlaceNumber(sequence + 2, cursor_.row());
  *at++ = ';';
  at = putPlaceNumber(at, cursor_.column());
  *at++ = 'H';
  append(std::string_view(sequence, static_cast<std::size_t>(at - sequence)));
  repositionPending_ = false;
}

void RealTerminal::write(std::string_view text) {
  while (!text.empty()) {
    // The characters that land before the row's last column, none of them
    // a line break, go to the cells and the buffer in one piece; put()
    // takes the others one at a time.
    std::size_t room = static_cast<std::size_t>(kScreenColumns - cursor_.column());
    std::size_t run = std::min(text.find('\n'), std::min(room, text.size()));
    if (run == 0) {
      put(text.front(), true);
      text.remove_prefix(1);
      continue;
    }
    if (repositionPending_) appendCursorPosition();
    std::copy_n(text.begin(), run, cells_[cursor_.row() - 1].begin() + (cursor_.column() - 1));
    append(text.substr(0, run));
    cursor_.moveTo(cursor_.row(), cursor_.column() + static_cast<int>(run));
    text.remove_prefix(run);
  }
}

// One character into the cells at the cursor and, when `send`, to the
// terminal; false `send` records what another output put on the screen.
void RealTerminal::put(char c, bool send) {
  if (send && repositionPending_) appendCursorPosition();
  if (c == '\n') return followCursor(cursor_.lineBreak(), send);
  cells_[cursor_.row() - 1][cursor_.column() - 1] = c;
  if (send) append(std::string_view(&c, 1));
  followCursor(cursor_.advance(), send);
}

// The cursor is moved explicitly at every wrap, so that the screen keeps
// its 80 columns on a wider terminal too.
void RealTerminal::followCursor(CursorMove move, bool send) {
  if (move == CursorMove::kScrolled) {
    std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
    cells_.back().fill(' ');
    if (send) append(kScrollUp);
  } else if (move == CursorMove::kNextRow && send) {
    appendCursorPosition();
  }
}

void RealTerminal::append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == sizeof buffer_) sendBuffer();
    std::size_t part = std::min(bytes.size(), sizeof buffer_ - used_);
    std::copy_n(bytes.begin(), part, buffer_ + used_);
    used_ += part;
    bytes.remove_prefix(part);
  }
}

// Sends the buffer; while the window is too small what it holds is only
// kept in the cells, drawn once there is room.
void RealTerminal::sendBuffer() {
  std::size_t size = std::exchange(used_, 0);
  if (size == 0 || screenFailed_ || tooSmall_) return;
  sendNow(std::string_view(buffer_, size));
}

void RealTerminal::sendNow(std::string_view bytes) {
  if (bytes.empty() || screenFailed_) return;
  int error = writeFully(outputFd_, bytes);
  // Given up for an interrupt: these bytes are lost, but the cleanup may
  // still reach the screen.
  if (error == 0 || error == EINTR) return;
  screenFailed_ = true;
  if (outputError_ == 0) outputError_ = error;
}

void RealTerminal::flush() {
  if (inputIsTerminal_ && !finished_) serviceEvents();
  if (redrawPending_) redraw();
  sendBuffer();
}

void RealTerminal::serviceEvents() {
  if (takeTerminalEvent(TerminalEvent::kSuspend)) suspend();
  if (takeTerminalEvent(TerminalEvent::kContinued)) resume();
  if (takeTerminalEvent(TerminalEvent::kResized) && fullScreen_) {
    measure();
    redrawPending_ = true;
  }
}

// Gives the terminal back as it was found and stops; once continued, takes
// it again. What was not sent yet is drawn with everything else after.
void RealTerminal::suspend() {
  used_ = 0;
  if (onAlternateScreen_) sendNow(kAlternateScreenOff);
  if (rawMode_) rawMode_->restoreSaved();
  stopUntilContinued();
  (void)takeTerminalEvent(TerminalEvent::kContinued);
  resume();
}

// After a stop, whoever had the terminal meanwhile may have changed its
// mode and its screen: the editor's mode again, the keys typed meanwhile
// forgotten (none of them is an answer), and the whole screen drawn again.
void RealTerminal::resume() {
  if (rawMode_) rawMode_->setRaw();
  keyboard_.discard();
  if (!fullScreen_) return;
  sendNow(kAlternateScreenOn);
  onAlternateScreen_ = true;
  measure();
  redrawPending_ = true;
}

void RealTerminal::measure() {
  winsize size{};
  if (ioctl(outputFd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    rows_ = kScreenRows;
    columns_ = kScreenColumns;
  } else {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
  tooSmall_ = rows_ < kScreenRows || columns_ < kScreenColumns;
}

// Draws every cell again, or, in a window too small for them, the one line
// that asks for room.
void RealTerminal::redraw() {
  redrawPending_ = false;
  used_ = 0;
  std::string screen = "\x1b[H";
  screen += kEraseDisplay;
  if (tooSmall_) {
    char notice[96];
    std::snprintf(notice, sizeof notice,
                  "Please enlarge the terminal to at least %dx%d (now %dx%d)", kScreenColumns,
                  kScreenRows, columns_, rows_);
    screen.append(notice, std::min<std::size_t>(std::string_view(notice).size(),
                                                static_cast<std::size_t>(columns_)));
    sendNow(screen);
    return;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    const auto& cells = cells_[row - 1];
    std::string_view text(cells.data(), cells.size());
    std::size_t end = text.find_last_not_of(' ');
    if (end == std::string_view::npos) continue;
    screen += "\x1b[" + std::to_string(row) + ";1H";
    screen += text.substr(0, end + 1);
  }
  sendNow(screen);
  appendCursorPosition();
}

void RealTerminal::writeErrorLine(std::string_view text) {
  flush();
  int error = writeFully(errorFd_, text);
  if (error == 0) error = writeFully(errorFd_, "\n");
  if (outputError_ == 0) outputError_ = error;
  if (errorOnScreen_) {
    // The text is on the editor's screen now: it is kept for a redraw and
    // for the last words.
    for (char c : text) put(c, false);
    put('\n', false);
  }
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

// The next key, after what the terminal's events want: a redraw, a stop.
// Ctrl-L draws the screen again and is no key; nothing typed while the
// window is too small is taken.
int RealTerminal::readTerminalKey() {
  for (;;) {
    flush();
    KeyboardBytes::Wait ready = keyboard_.wait(-1);
    if (ready == KeyboardBytes::Wait::kInterrupted || ready == KeyboardBytes::Wait::kEnded)
      return kKeyEndOfInput;
    if (ready != KeyboardBytes::Wait::kByte) continue;
    unsigned char byte = keyboard_.take();
    if (tooSmall_) continue;
    if (byte == kRedrawKey) {
      redrawPending_ = fullScreen_;
      continue;
    }
    if (byte == '\r' || byte == '\n') return kKeyEnter;
    if (byte != kKeyEscape) return byte;
    ready = keyboard_.wait(kEscapeWaitMs);
    if (ready == KeyboardBytes::Wait::kInterrupted) return kKeyEndOfInput;
    if (ready != KeyboardBytes::Wait::kByte) return kKeyEscape;
    skipEscapeSequence();
  }
}

// Takes the rest of a key's sequence after its ESC: CSI (ESC [, parameter
// bytes, a final byte from 0x40 to 0x7E; the Linux console's function keys
// put a second '[' first), SS3 (ESC O and one byte), or any other single
// byte (a key pressed with Alt). The whole sequence is one ignored key.
void RealTerminal::skipEscapeSequence() {
  unsigned char introducer = keyboard_.take();
  if (introducer == 'O') {
    if (keyboard_.wait(kEscapeWaitMs) == KeyboardBytes::Wait::kByte) (void)keyboard_.take();
    return;
  }
  if (introducer != '[') return;
  bool first = true;
  while (keyboard_.wait(kEscapeWaitMs) == KeyboardBytes::Wait::kByte) {
    unsigned char byte = keyboard_.take();
    bool consoleBracket = first && byte == '[';
    first = false;
    if (!consoleBracket && byte >= 0x40 && byte <= 0x7E) return;
  }
}

// A line typed at the cursor, echoed there, up to the end of the row:
// <BACKSPACE> takes back a character, Ctrl-U the whole line, <ENTER> ends it
// once it holds a word, <ESC> cancels it; other control keys are ignored,
// so none gets into a name. The word is then taken from the line by the
// contract of scripted_input.h, and the cursor goes to the next row.
std::optional<std::string> RealTerminal::readTypedWord(std::size_t maxLength) {
  std::string line;
  for (;;) {
    int key = readTerminalKey();
    if (key == kKeyEndOfInput || key == kKeyEscape) return std::nullopt;
    if (key == kKeyEnter && line.find_first_not_of(' ') != std::string::npos) break;
    if (key == kBackspaceKey || key == kDeleteKey) {
      eraseTyped(line, 1);
    } else if (key == kEraseLineKey) {
      eraseTyped(line, line.size());
    } else if (isPrintable(static_cast<unsigned char>(key)) && cursor_.column() < kScreenColumns) {
      line.push_back(static_cast<char>(key));
      writeChar(static_cast<char>(key));
    }
  }
  write("\n");
  StringByteSource typed(line + "\n");
  return ScriptedInput(typed).readWord(maxLength);
}

void RealTerminal::eraseTyped(std::string& line, std::size_t count) {
  count = std::min(count, line.size());
  if (count == 0) return;
  line.resize(line.size() - count);
  const int column = cursor_.column() - static_cast<int>(count);
  setPosition(cursor_.row(), column);
  write(std::string(count, ' '));
  setPosition(cursor_.row(), column);
}

}  // namespace keldrin
