#include "editor/screens/windows_console.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "editor/screens/input_wait.h"
#include "editor/screens/output_sequences.h"
#include "editor/signals/console_control.h"

namespace keldrin {
namespace {

constexpr unsigned char kEscapeByte = 0x1b;
constexpr unsigned char kEnterByte = '\r';
constexpr unsigned char kBackspaceByte = 0x7f;  // what <BACKSPACE> sends on a terminal

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The error number for a write to the screen that failed, as the screen
// model reports it.
int errorNumberOf(DWORD error) {
  switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

// The byte a key record stands for; 0 for a key that is ignored.
unsigned char keyByte(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown) return 0;
  switch (key.wVirtualKeyCode) {
    case VK_ESCAPE:
      return kEscapeByte;
    case VK_RETURN:
      return kEnterByte;
    case VK_BACK:
      return kBackspaceByte;
    default:
      break;
  }
  const DWORD state = key.dwControlKeyState;
  const bool control = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  // Alt with a key is no key of the editor's (a terminal sends it as an
  // escape sequence, which the screen model skips); AltGr, which Windows
  // reports as Ctrl and Alt, types characters.
  if (alt && !control) return 0;
  const wchar_t character = key.uChar.UnicodeChar;
  if (character >= 0x20 && character <= 0x7e) return static_cast<unsigned char>(character);
  const WORD virtualKey = key.wVirtualKeyCode;
  if (control && !alt && virtualKey >= 'A' && virtualKey <= 'Z')
    return static_cast<unsigned char>(virtualKey - 'A' + 1);
  return 0;
}

// Standard input as bytes, for a script.
class HandleReader final : public ByteSource {
 public:
  explicit HandleReader(HANDLE handle) : handle_(handle) {}

  std::optional<unsigned char> nextByte() override {
    // Once the run is interrupted, not even the bytes read already count.
    if (interruptNoted()) return std::nullopt;
    if (start_ == end_ && !fill()) return std::nullopt;
    return buffer_[start_++];
  }

 private:
  bool fill() {
    if (ended_) return false;
    DWORD count = 0;
    // The end of the file, a closed pipe and a failed read all end the
    // script.
    if (ReadFile(handle_, buffer_, sizeof buffer_, &count, nullptr) == 0 || count == 0) {
      ended_ = true;
      return false;
    }
    start_ = 0;
    end_ = count;
    return true;
  }

  HANDLE handle_;
  unsigned char buffer_[256];
  DWORD start_ = 0;
  DWORD end_ = 0;
  bool ended_ = false;
};

// UTF-8 written to a console as UTF-16. A character split between two
// writes is kept back until the rest of it comes.
class ConsoleText {
 public:
  // 0, or the error number of the write that failed.
  int write(HANDLE console, std::string_view bytes) {
    std::string whole(held_.data(), heldCount_);
    whole.append(bytes);
    heldCount_ = incompleteTail(whole);
    std::copy(whole.end() - static_cast<std::ptrdiff_t>(heldCount_), whole.end(), held_.begin());
    whole.resize(whole.size() - heldCount_);
    if (whole.empty()) return 0;
    const int length = static_cast<int>(whole.size());
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    const int converted =
        MultiByteToWideChar(CP_UTF8, 0, whole.data(), length, wide.data(), length);
    if (converted <= 0) return EIO;
    const wchar_t* at = wide.data();
    DWORD left = static_cast<DWORD>(converted);
    while (left > 0) {
      DWORD written = 0;
      if (WriteConsoleW(console, at, left, &written, nullptr) == 0)
        return errorNumberOf(GetLastError());
      if (written == 0) return EIO;
      at += written;
      left -= written;
    }
    return 0;
  }

 private:
  // How many bytes at the end begin a character that is not complete yet.
  static std::size_t incompleteTail(std::string_view bytes) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
      const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
      if ((byte & 0xc0) == 0x80) continue;  // a continuation byte
      std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
      return length > back ? back : 0;
    }
    return 0;
  }

  std::array<char, 4> held_{};
  std::size_t heldCount_ = 0;
};

// The screen model's sequences done by the console's screen-buffer calls,
// for a console without virtual-terminal processing. The alternate screen
// is a screen buffer of the window's size, made active while it is on.
class ScreenBufferOutput final : public ScreenOperations {
 public:
  explicit ScreenBufferOutput(HANDLE user) : user_(user), active_(user) {}
  ~ScreenBufferOutput() override { alternateScreen(false); }
  ScreenBufferOutput(const ScreenBufferOutput&) = delete;
  ScreenBufferOutput& operator=(const ScreenBufferOutput&) = delete;

  HANDLE active() const { return active_; }
  // The error number of the first call that failed since it was last
  // taken; 0 when none did.
  int takeError() { return std::exchange(error_, 0); }

  void text(std::string_view bytes) override { note(text_.write(active_, bytes)); }

  void moveCursor(int row, int column) override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!bufferInfo(info)) return;
    COORD place{clampedShort(info.srWindow.Left + column - 1, info.dwSize.X),
                clampedShort(info.srWindow.Top + row - 1, info.dwSize.Y)};
    if (SetConsoleCursorPosition(active_, place) == 0) failed();
  }

  void eraseDisplay() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!bufferInfo(info)) return;
    const SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
    fill(info, COORD{0, info.srWindow.Top},
         static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(rows));
  }

  void eraseToEndOfRow() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!bufferInfo(info)) return;
    fill(info, info.dwCursorPosition, static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X));
  }

  void alternateScreen(bool on) override {
    if (on == (alternate_ != nullptr)) return;
    if (!on) {
      (void)SetConsoleActiveScreenBuffer(user_);
      (void)CloseHandle(alternate_);
      alternate_ = nullptr;
      active_ = user_;
      return;
    }
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!bufferInfo(info)) return;
    HANDLE made =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (made == INVALID_HANDLE_VALUE) return failed();
    // As large as the window, so that a line break on its last row
    // scrolls it; at the last column the cursor stays.
    const COORD size{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                     static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
    (void)SetConsoleScreenBufferSize(made, size);
    (void)SetConsoleMode(made, ENABLE_PROCESSED_OUTPUT);
    if (SetConsoleActiveScreenBuffer(made) == 0) {
      (void)CloseHandle(made);
      return failed();
    }
    alternate_ = made;
    active_ = made;
  }

 private:
  static SHORT clampedShort(int value, SHORT size) {
    return static_cast<SHORT>(std::clamp(value, 0, std::max(0, size - 1)));
  }

  bool bufferInfo(CONSOLE_SCREEN_BUFFER_INFO& info) {
    if (GetConsoleScreenBufferInfo(active_, &info) != 0) return true;
    failed();
    return false;
  }

  void fill(const CONSOLE_SCREEN_BUFFER_INFO& info, COORD from, DWORD count) {
    DWORD done = 0;
    if (FillConsoleOutputCharacterW(active_, L' ', count, from, &done) == 0 ||
        FillConsoleOutputAttribute(active_, info.wAttributes, count, from, &done) == 0)
      failed();
  }

  void failed() { note(errorNumberOf(GetLastError())); }
  void note(int error) {
    if (error_ == 0) error_ = error;
  }

  HANDLE user_;
  HANDLE active_;
  HANDLE alternate_ = nullptr;
  ConsoleText text_;
  int error_ = 0;
};

}  // namespace

struct WindowsConsole::State {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE screen = output;
  bool screenOpened = false;
  bool keyboardIsConsole = isConsole(input);
  bool screenIsConsole = false;
  bool errorIsConsole = isConsole(error);

  // The modes found, given back at the end.
  DWORD savedInputMode = 0;
  bool inputModeSaved = false;
  DWORD savedScreenMode = 0;
  bool screenModeSaved = false;
  // Virtual-terminal processing; without it, the screen-buffer calls.
  bool virtualTerminal = false;
  std::optional<ScreenBufferOutput> screenBuffer;
  std::optional<OutputSequenceReader> sequences;
  ConsoleText screenText;
  ConsoleText errorText;

  bool watchingEvents = false;
  bool resizeNoted = false;
  // Key bytes read and not yet taken.
  std::array<unsigned char, 64> keys{};
  std::size_t keysStart = 0;
  std::size_t keysEnd = 0;

  HandleReader script{input};

  void restoreModes() {
    if (screenBuffer) screenBuffer->alternateScreen(false);
    if (inputModeSaved) (void)SetConsoleMode(input, savedInputMode);
    if (screenModeSaved) (void)SetConsoleMode(screen, savedScreenMode);
  }
  void pushKey(unsigned char byte) {
    if (keysStart == keysEnd) keysStart = keysEnd = 0;
    // A key held down faster than it is read: what does not fit is lost.
    if (keysEnd < keys.size()) keys[keysEnd++] = byte;
  }
  int writeConsole(std::string_view bytes) {
    if (!sequences) return screenText.write(screen, bytes);
    sequences->feed(bytes);
    return screenBuffer->takeError();
  }
};

namespace {

// The console whose modes the atexit handler gives back, should the
// program exit while the device lives.
WindowsConsole::State* consoleAtExit = nullptr;

void restoreConsoleAtExit() {
  if (consoleAtExit != nullptr) consoleAtExit->restoreModes();
}

// Whether the console interprets the sequences in `mode`, its
// virtual-terminal processing on: a cursor position sent to a screen
// buffer of its own, never shown, must move that buffer's cursor. A
// console may take the mode and still pass the sequences on as text (wine
// does), which would leave the cells wrong; then the screen-buffer calls
// are used.
bool interpretsSequences(DWORD mode) {
  HANDLE probe =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  DWORD written = 0;
  static constexpr wchar_t kToRow2Column3[] = L"\x1b[2;3H";
  const bool moved =
      SetConsoleMode(probe, mode) != 0 &&
      WriteConsoleW(probe, kToRow2Column3, static_cast<DWORD>(std::size(kToRow2Column3) - 1),
                    &written, nullptr) != 0 &&
      GetConsoleScreenBufferInfo(probe, &info) != 0 && info.dwCursorPosition.X == 2 &&
      info.dwCursorPosition.Y == 1;
  (void)CloseHandle(probe);
  return moved;
}

// WriteFile until every byte is written; 0 or the error number.
int writeHandle(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (WriteFile(handle, bytes.data(), part, &written, nullptr) == 0)
      return errorNumberOf(GetLastError());
    if (written == 0) return EIO;
    bytes.remove_prefix(written);
  }
  return 0;
}

}  // namespace

WindowsConsole::WindowsConsole() : state_(std::make_unique<State>()) {
  State& state = *state_;
  if (state.keyboardIsConsole && !isConsole(state.output)) {
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      state.screen = console;
      state.screenOpened = true;
    }
  }
  state.screenIsConsole = isConsole(state.screen);
  if (!state.screenIsConsole) return;
  if (GetConsoleMode(state.screen, &state.savedScreenMode) == 0) return;
  state.screenModeSaved = true;
  static const bool registered = std::atexit(restoreConsoleAtExit) == 0;
  (void)registered;
  consoleAtExit = &state;
  const DWORD outputMode =
      (state.savedScreenMode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT)) |
      ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  state.virtualTerminal =
      interpretsSequences(outputMode) && SetConsoleMode(state.screen, outputMode) != 0;
  if (state.virtualTerminal) return;
  // A line break scrolls; a character in the last column leaves the cursor
  // there, as the screen model moves it on itself.
  (void)SetConsoleMode(state.screen, ENABLE_PROCESSED_OUTPUT);
  state.screenBuffer.emplace(state.screen);
  state.sequences.emplace(*state.screenBuffer);
}

WindowsConsole::~WindowsConsole() {
  state_->restoreModes();
  if (consoleAtExit == state_.get()) consoleAtExit = nullptr;
  state_->screenBuffer.reset();
  if (state_->screenOpened) (void)CloseHandle(state_->screen);
}

bool WindowsConsole::keyboardIsTerminal() const {
  return state_->keyboardIsConsole;
}

bool WindowsConsole::screenIsTerminal() const {
  return state_->keyboardIsConsole && state_->screenIsConsole;
}

bool WindowsConsole::errorsOnScreen() const {
  return screenIsTerminal() && state_->errorIsConsole;
}

bool WindowsConsole::screenOpenedApart() const {
  return state_->screenOpened;
}

// Keys one at a time without echo; Ctrl-C and Ctrl-Break stay control
// events (ENABLE_PROCESSED_INPUT), and new window sizes are reported.
void WindowsConsole::enterRawMode() {
  State& state = *state_;
  if (!state.keyboardIsConsole) return;
  if (!state.inputModeSaved) {
    if (GetConsoleMode(state.input, &state.savedInputMode) == 0) return;
    state.inputModeSaved = true;
  }
  (void)SetConsoleMode(state.input, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
}

void WindowsConsole::leaveRawMode() {
  if (state_->inputModeSaved) (void)SetConsoleMode(state_->input, state_->savedInputMode);
}

void WindowsConsole::watchEvents() {
  state_->watchingEvents = true;
}

void WindowsConsole::stopWatchingEvents() {
  state_->watchingEvents = false;
  state_->resizeNoted = false;
}

ConsoleDevice::KeyWait WindowsConsole::waitForKey(int timeoutMs) {
  State& state = *state_;
  if (!state.keyboardIsConsole) return KeyWait::kEnded;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (interruptNoted()) return KeyWait::kInterrupted;
    if (state.keysStart < state.keysEnd) return KeyWait::kKey;
    if (state.resizeNoted) return KeyWait::kEvent;
    DWORD wait = INFINITE;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      wait = static_cast<DWORD>(std::max<long long>(0, left.count()));
    }
    HANDLE waited[] = {state.input, consoleControlEvent()};
    const DWORD count = waited[1] != nullptr ? 2 : 1;
    const DWORD ready = WaitForMultipleObjects(count, waited, FALSE, wait);
    if (ready == WAIT_OBJECT_0 + 1) return KeyWait::kInterrupted;
    if (ready == WAIT_TIMEOUT) return KeyWait::kTimedOut;
    if (ready != WAIT_OBJECT_0) return KeyWait::kEnded;
    INPUT_RECORD records[16];
    DWORD read = 0;
    if (ReadConsoleInputW(state.input, records, 16, &read) == 0) return KeyWait::kEnded;
    for (DWORD i = 0; i < read; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        state.resizeNoted = state.watchingEvents;
      } else if (record.EventType == KEY_EVENT) {
        const unsigned char byte = keyByte(record.Event.KeyEvent);
        if (byte == 0) continue;
        for (WORD repeat = 0; repeat < std::max<WORD>(1, record.Event.KeyEvent.wRepeatCount);
             ++repeat)
          state.pushKey(byte);
      }
    }
  }
}

unsigned char WindowsConsole::takeKey() {
  return state_->keys[state_->keysStart++];
}

void WindowsConsole::discardTyped() {
  if (state_->keyboardIsConsole) (void)FlushConsoleInputBuffer(state_->input);
  state_->keysStart = state_->keysEnd = 0;
}

ByteSource& WindowsConsole::scriptBytes() {
  return state_->script;
}

std::optional<WindowSize> WindowsConsole::windowSize() {
  State& state = *state_;
  if (!state.screenIsConsole) return std::nullopt;
  HANDLE active = state.screenBuffer ? state.screenBuffer->active() : state.screen;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(active, &info) == 0) return std::nullopt;
  return WindowSize{info.srWindow.Bottom - info.srWindow.Top + 1,
                    info.srWindow.Right - info.srWindow.Left + 1};
}

bool WindowsConsole::takeEvent(ConsoleEvent event) {
  if (event != ConsoleEvent::kResized) return false;
  return std::exchange(state_->resizeNoted, false);
}

int WindowsConsole::writeScreen(std::string_view bytes) {
  State& state = *state_;
  if (!state.screenIsConsole) return writeHandle(state.screen, bytes);
  return state.writeConsole(bytes);
}

// On the screen the error output goes where the screen is drawn, the
// alternate screen included.
int WindowsConsole::writeError(std::string_view bytes) {
  State& state = *state_;
  if (errorsOnScreen()) return state.writeConsole(bytes);
  if (state.errorIsConsole) return state.errorText.write(state.error, bytes);
  return writeHandle(state.error, bytes);
}

}  // namespace keldrin
