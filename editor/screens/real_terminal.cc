#include "editor/screens/real_terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace keldrin {
namespace {

// How long to wait after ESC for the rest of an arrow or function key's
// sequence; a lone ESC is the <ESC> key.
constexpr int kEscapeWaitMs = 50;

// Keys with a meaning of their own at the terminal.
constexpr unsigned char kRedrawKey = 0x0c;     // Ctrl-L
constexpr unsigned char kBackspaceKey = 0x08;  // Ctrl-H
constexpr unsigned char kDeleteKey = 0x7f;     // what <BACKSPACE> sends
constexpr unsigned char kEraseLineKey = 0x15;  // Ctrl-U

// The second line of the notice in a window too small for the screen: the
// keys that still work there.
constexpr std::string_view kSizeNoticeWayOut = "Press <ESC> or Ctrl-C to exit";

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

// The terminal that the atexit handler finishes, should the program exit
// while it lives.
RealTerminal* terminalAtExit = nullptr;

void finishTerminalAtExit() {
  if (terminalAtExit != nullptr) terminalAtExit->finish();
}

void registerExitRepairOnce() {
  static const bool registered = std::atexit(finishTerminalAtExit) == 0;
  (void)registered;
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

RealTerminal::RealTerminal(ConsoleDevice& device)
    : device_(device),
      inputIsTerminal_(device.keyboardIsTerminal()),
      fullScreen_(device.screenIsTerminal()),
      errorOnScreen_(device.errorsOnScreen()),
      script_(device.scriptBytes()) {
  for (auto& row : cells_) row.fill(' ');
  registerExitRepairOnce();
  terminalAtExit = this;
  if (!inputIsTerminal_) return;
  device_.watchEvents();
  device_.enterRawMode();
  if (!fullScreen_) return;
  sendNow(kAlternateScreenOn);
  onAlternateScreen_ = true;
  measure();
  redrawPending_ = tooSmall_;
}

RealTerminal::~RealTerminal() {
  finish();
  if (terminalAtExit == this) terminalAtExit = nullptr;
}

void RealTerminal::finish() {
  if (finished_) return;
  flush();
  finished_ = true;
  if (onAlternateScreen_) {
    const std::string lastWords = finalMessage();
    sendNow(kAlternateScreenOff);
    onAlternateScreen_ = false;
    device_.leaveRawMode();
    if (printMessageLine_ && !lastWords.empty()) sendNow(lastWords + "\n");
  }
  if (inputIsTerminal_) {
    device_.leaveRawMode();
    device_.stopWatchingEvents();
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
    std::copy_n(text.begin(), run, cellAtCursor());
    append(text.substr(0, run));
    cursor_.moveTo(cursor_.row(), cursor_.column() + static_cast<int>(run));
    text.remove_prefix(run);
  }
}

// The cell under the cursor; the cursor stays within the 80 x 25 cells.
char* RealTerminal::cellAtCursor() {
  auto row = static_cast<std::size_t>(cursor_.row() - 1);
  auto column = static_cast<std::ptrdiff_t>(cursor_.column() - 1);
  return cells_[row].data() + column;
}

// One character into the cells at the cursor and, when `send`, to the
// terminal; false `send` records what another output put on the screen.
void RealTerminal::put(char c, bool send) {
  if (send && repositionPending_) appendCursorPosition();
  if (c == '\n') return followCursor(cursor_.lineBreak(), send);
  *cellAtCursor() = c;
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
  int error = device_.writeScreen(bytes);
  // Given up for an interrupt: these bytes are lost, but the cleanup may
  // still reach the screen.
  if (error == 0 || error == ConsoleDevice::kGivenUp) return;
  screenFailed_ = true;
  if (outputError_ == 0) outputError_ = error;
}

void RealTerminal::flush() {
  if (inputIsTerminal_ && !finished_) serviceEvents();
  if (redrawPending_) redraw();
  sendBuffer();
}

void RealTerminal::serviceEvents() {
  if (device_.takeEvent(ConsoleEvent::kSuspend)) suspend();
  if (device_.takeEvent(ConsoleEvent::kContinued)) resume();
  if (device_.takeEvent(ConsoleEvent::kResized) && fullScreen_) {
    measure();
    redrawPending_ = true;
  }
}

// Gives the terminal back as it was found and stops; once continued, takes
// it again. What was not sent yet is drawn with everything else after.
void RealTerminal::suspend() {
  used_ = 0;
  if (onAlternateScreen_) sendNow(kAlternateScreenOff);
  device_.leaveRawMode();
  device_.stopUntilContinued();
  resume();
}

// After a stop, whoever had the terminal meanwhile may have changed its
// mode and its screen: the editor's mode again, the keys typed meanwhile
// forgotten (none of them is an answer), and the whole screen drawn again.
void RealTerminal::resume() {
  device_.enterRawMode();
  device_.discardTyped();
  if (!fullScreen_) return;
  sendNow(kAlternateScreenOn);
  onAlternateScreen_ = true;
  measure();
  redrawPending_ = true;
}

void RealTerminal::measure() {
  const WindowSize size = device_.windowSize().value_or(WindowSize{kScreenRows, kScreenColumns});
  rows_ = size.rows;
  columns_ = size.columns;
  tooSmall_ = rows_ < kScreenRows || columns_ < kScreenColumns;
}

// Draws every cell again, or, in a window too small for them, the line that
// asks for room and, below it, the way out.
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
    const auto width = static_cast<std::size_t>(columns_);
    screen += std::string_view(notice).substr(0, width);
    if (rows_ >= 2) {
      screen += "\x1b[2;1H";
      screen += kSizeNoticeWayOut.substr(0, width);
    }
    sendNow(screen);
    return;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    const auto& cells = cells_[static_cast<std::size_t>(row - 1)];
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
  int error = device_.writeError(text);
  if (error == 0) error = device_.writeError("\n");
  if (outputError_ == 0 && error != ConsoleDevice::kGivenUp) outputError_ = error;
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
// Ctrl-L draws the screen again and is no key; while the window is too
// small only <ESC> is taken (and Ctrl-C interrupts, as always).
int RealTerminal::readTerminalKey() {
  for (;;) {
    flush();
    ConsoleDevice::KeyWait ready = device_.waitForKey(-1);
    if (ready == ConsoleDevice::KeyWait::kInterrupted || ready == ConsoleDevice::KeyWait::kEnded)
      return kKeyEndOfInput;
    if (ready != ConsoleDevice::KeyWait::kKey) continue;
    unsigned char byte = device_.takeKey();
    if (tooSmall_ && byte != kKeyEscape) continue;
    if (byte == kRedrawKey) {
      redrawPending_ = fullScreen_;
      continue;
    }
    if (byte == '\r' || byte == '\n') return kKeyEnter;
    if (byte != kKeyEscape) return byte;
    ready = device_.waitForKey(kEscapeWaitMs);
    if (ready == ConsoleDevice::KeyWait::kInterrupted) return kKeyEndOfInput;
    if (ready != ConsoleDevice::KeyWait::kKey) return kKeyEscape;
    skipEscapeSequence();
  }
}

// Takes the rest of a key's sequence after its ESC: CSI (ESC [, parameter
// bytes, a final byte from 0x40 to 0x7E; the Linux console's function keys
// put a second '[' first), SS3 (ESC O and one byte), or any other single
// byte (a key pressed with Alt). The whole sequence is one ignored key.
void RealTerminal::skipEscapeSequence() {
  unsigned char introducer = device_.takeKey();
  if (introducer == 'O') {
    if (device_.waitForKey(kEscapeWaitMs) == ConsoleDevice::KeyWait::kKey) (void)device_.takeKey();
    return;
  }
  if (introducer != '[') return;
  bool first = true;
  while (device_.waitForKey(kEscapeWaitMs) == ConsoleDevice::KeyWait::kKey) {
    unsigned char byte = device_.takeKey();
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
