/*
 * Opens a pseudo-terminal pair, forks the program onto the slave side, and keeps both descriptors
 * in the parent. Keys are written to the master; output read from it is fed to the emulated
 * screen. That reading happens inside the waits, through readOutput(), so screen() and describe()
 * show what the last wait had taken in. start() has to succeed before typing or waiting for the
 * program makes sense.
 */
#include "tests/tty/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <thread>

namespace keldrin::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A mode change or an exit need not come with output that would wake poll(), so this bounds how
// late a wait notices one.
constexpr milliseconds kPollStep{10};

}  // namespace

TerminalSession::TerminalSession() {
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process itself.
  // On a failure in this constructor slave_ is -1, which is what available() tests.
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  const char* name = ptsname(master_);
  if (name == nullptr) return;
  // Copied, because ptsname() may return a static buffer that a later call overwrites.
  slaveName_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY);
  if (slave_ < 0) return;
  winsize size{};
  size.ws_row = ScreenEmulator::kRows;
  size.ws_col = ScreenEmulator::kColumns;
  if (ioctl(slave_, TIOCSWINSZ, &size) != 0 || tcgetattr(slave_, &initialMode_) != 0) {
    close(slave_);
    slave_ = -1;
  }
}

TerminalSession::~TerminalSession() {
  // The test also guards kill(): a pid of -1 would signal every process the user may signal.
  // waitpid() then reaps the child, so that no zombie stays behind.
  if (child_ > 0) {
    kill(child_, SIGKILL);
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

::testing::AssertionResult TerminalSession::start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  const std::filesystem::path& workingDirectory) {
  if (!available()) return ::testing::AssertionFailure() << "no pseudo-terminal";
  // Everything the child needs is prepared here: after fork it may only make
  // async-signal-safe calls.
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must be complete before this loop and must not
  // change until execv().
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string directory = workingDirectory.string();

  child_ = fork();
  if (child_ < 0) return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
  if (child_ == 0) {
    // A new session whose controlling terminal is the pseudo-terminal, with
    // the interrupting signals as a shell leaves them for a program it runs.
    setsid();
    // Opened without O_NOCTTY, after setsid() has made the child a session leader without a
    // controlling terminal, which TIOCSCTTY requires. Failures leave through _exit(), which does
    // not flush stdio buffers copied from the parent.
    int tty = open(slaveName_.c_str(), O_RDWR);
    if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    // Ignored signals and the signal mask both survive execv(), so whatever the test runner set
    // would otherwise reach the program.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (dup2(tty, 0) < 0 || dup2(tty, 1) < 0 || dup2(tty, 2) < 0) _exit(126);
    close(tty);
    close(slave_);
    // With its own copy the program would hold the master side open even after the session closed
    // it.
    close(master_);
    if (chdir(directory.c_str()) != 0) _exit(126);
    // execv() does not search PATH, and a relative program path is resolved from the directory
    // just entered.
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Success means only that fork() worked. If the child's setup or execv() fails, that shows up
  // later as exit status 126 or 127 from waitForExit().
  return ::testing::AssertionSuccess();
}

termios TerminalSession::mode() const {
  termios current{};
  // The failure is recorded but does not stop the test; the caller then gets an all-zero mode.
  if (tcgetattr(slave_, &current) != 0) ADD_FAILURE() << "tcgetattr: " << std::strerror(errno);
  return current;
}

void TerminalSession::type(std::string_view keys) {
  while (!keys.empty()) {
    // write() may take only part of the keys, so the loop drops what was sent and goes on with the
    // rest.
    ssize_t written = write(master_, keys.data(), keys.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ADD_FAILURE() << "cannot type: " << std::strerror(errno);
      return;
    }
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

::testing::AssertionResult TerminalSession::typeKeys(std::string_view keys) {
  ::testing::AssertionResult ready = waitForLineMode(false);
  // On a timeout nothing is typed. Keys sent too early would be handled in the old mode, for
  // example held back until a newline.
  if (ready) type(keys);
  return ready;
}

::testing::AssertionResult TerminalSession::typeLine(std::string_view text) {
  ::testing::AssertionResult ready = waitForLineMode(true);
  if (ready) type(text);
  return ready;
}

::testing::AssertionResult TerminalSession::waitForLineMode(bool lineMode) {
  // ICANON is the flag that makes the terminal hand over input by lines. It is read from the slave
  // side, where the program sets it.
  return waitUntil(lineMode ? "the terminal in line mode" : "the terminal in single-key mode",
                   [&] { return ((mode().c_lflag & ICANON) != 0) == lineMode; });
}

::testing::AssertionResult TerminalSession::waitForText(int row, int column,
                                                        std::string_view text) {
  std::ostringstream what;
  what << '"' << text << "\" at (" << row << ", " << column << ")";
  return waitFor(what.str(), [&](const ScreenEmulator& screen) {
    // cells() stops at the right edge, so text that would run past it cannot match.
    return screen.cells(row, column, text.size()) == text;
  });
}

::testing::AssertionResult TerminalSession::waitForCursor(int row, int column) {
  std::ostringstream what;
  what << "the cursor at (" << row << ", " << column << ")";
  return waitFor(what.str(), [&](const ScreenEmulator& screen) {
    return screen.cursorRow() == row && screen.cursorColumn() == column;
  });
}

::testing::AssertionResult TerminalSession::waitForScreen(std::string_view text, int row,
                                                          int column) {
  ::testing::AssertionResult shown = waitFor("the screen below", [&](const ScreenEmulator& screen) {
    // Text and cursor are tested together, so both must hold at the same moment; the cursor may
    // reach its place after the last text has appeared.
    return screen.text() == text && screen.cursorRow() == row && screen.cursorColumn() == column;
  });
  if (!shown) shown << "expected (cursor at " << row << ", " << column << "):\n" << text;
  return shown;
}

::testing::AssertionResult TerminalSession::waitFor(
    const std::string& what, const std::function<bool(const ScreenEmulator&)>& ready) {
  return waitUntil(what, [&] { return ready(screen_); });
}

::testing::AssertionResult TerminalSession::waitUntil(const std::string& what,
                                                      const std::function<bool()>& ready) {
  const Clock::time_point deadline = Clock::now() + kPatience;
  for (;;) {
    // Tested before the deadline, so a condition met by the last read still counts as success.
    if (ready()) return ::testing::AssertionSuccess();
    if (Clock::now() >= deadline) {
      return ::testing::AssertionFailure()
             << "waited " << kPatience.count() << " ms for " << what << "\n"
             << describe();
    }
    // Reading goes on even when the wait is for a mode, since a program blocked on a full terminal
    // buffer would never get to the change.
    readOutput(kPollStep);
  }
}

std::optional<int> TerminalSession::waitForExit() {
  if (child_ <= 0) return std::nullopt;
  const Clock::time_point deadline = Clock::now() + kPatience;
  int status = 0;
  for (;;) {
    // WNOHANG lets the loop keep reading output; a program stuck writing to a full terminal could
    // not exit.
    pid_t ended = waitpid(child_, &status, WNOHANG);
    if (ended == child_) break;
    if (ended < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= deadline) return std::nullopt;
    readOutput(kPollStep);
  }
  // The pid is reaped and may be reused, so the destructor must not kill it. A second call returns
  // nothing.
  child_ = -1;
  // What the program wrote last may still be on its way to the master side.
  readOutput(milliseconds(0));
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

// Does one poll and at most one read. A sequence cut off at the end of the buffer is completed by
// the next read, as the emulator keeps its parser state.
void TerminalSession::readOutput(milliseconds wait) {
  pollfd ready{master_, POLLIN, 0};
  int count = poll(&ready, 1, static_cast<int>(wait.count()));
  if (count <= 0 || (ready.revents & POLLIN) == 0) {
    // Nothing to read: a hang-up would return at once, so wait all the same.
    if (count > 0) std::this_thread::sleep_for(wait);
    return;
  }
  char bytes[4096];
  ssize_t got = read(master_, bytes, sizeof bytes);
  if (got > 0) screen_.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
}

std::string TerminalSession::describe() const {
  std::ostringstream shown;
  shown << "screen (cursor at " << screen_.cursorRow() << ", " << screen_.cursorColumn() << "):\n";
  for (int r = 1; r <= ScreenEmulator::kRows; ++r) {
    // Pads one-digit row numbers so that the bars line up.
    shown << (r < 10 ? " " : "") << r << "|" << screen_.row(r) << "\n";
  }
  if (!screen_.unexpected().empty()) shown << "not understood:\n" << screen_.unexpected();
  return shown.str();
}

::testing::AssertionResult sameMode(const termios& expected, const termios& actual) {
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  auto differs = [&](const char* field, unsigned long want, unsigned long got) {
    if (want == got) return;
    // The first difference turns the success into a failure and later ones are added to it, so one
    // message names every field that differs.
    if (result) result = ::testing::AssertionFailure();
    result << field << " is 0" << std::oct << got << ", was 0" << want << std::dec << "; ";
  };
  differs("c_iflag", expected.c_iflag, actual.c_iflag);
  differs("c_oflag", expected.c_oflag, actual.c_oflag);
  differs("c_cflag", expected.c_cflag, actual.c_cflag);
  differs("c_lflag", expected.c_lflag, actual.c_lflag);
  for (int i = 0; i < NCCS; ++i) {
    std::string field = "c_cc[" + std::to_string(i) + "]";
    differs(field.c_str(), expected.c_cc[i], actual.c_cc[i]);
  }
  return result;
}

}  // namespace keldrin::testing
