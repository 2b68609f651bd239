/*
 * Starts a program on a pseudo-terminal through a forked shell process, then drives it from the
 * master side and watches it by polling. The shell sends two values through the report pipe, first
 * the program's pid, which start() reads, then its wait status, which collectStatus() turns into
 * status_. Bytes read from the master go both to output_ and to the emulated screen, and the waits
 * test their conditions on these or on /proc. Output and terminal settings must be chosen before
 * start(), which copies them into the child.
 */
#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace scenery::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest one polling step waits for output; a step that reads nothing sleeps twice as long,
// 20 ms.
constexpr milliseconds kPollStep{10};

// Signals a shell leaves at their default action for the programs it runs.
constexpr int kDefaultSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,  SIGTSTP,
                                   SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH, SIGPIPE};

// Reads exactly `size` bytes, waiting at most `wait`; false when they did
// not come.
bool readExactly(int fd, void* data, std::size_t size, milliseconds wait) {
  char* into = static_cast<char*>(data);
  // One deadline covers all the pieces, so data trickling in cannot stretch the wait.
  const Clock::time_point deadline = Clock::now() + wait;
  while (size > 0) {
    // The cast drops fractions of a millisecond, so with a wait of 0 `left` is normally 0, not
    // negative, and poll still looks once without blocking.
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    if (left < 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    ssize_t got = read(fd, into, size);
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 means that every write end is closed: the shell ended without sending the value.
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

void writeExactly(int fd, const void* data, std::size_t size) {
  const char* from = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = write(fd, from, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    from += written;
    size -= static_cast<std::size_t>(written);
  }
}

// The stand-in shell, in the child after fork: only async-signal-safe calls.
// It leads a new session on the terminal, starts the program as the
// terminal's foreground job, reports the program's pid, waits for it to end
// and reports its status.
[[noreturn]] void runShell(const char* terminal, const char* directory, char* const* argv,
                           const char* outputFile, bool controlling, int report) {
  // A new session starts without a controlling terminal, which the shell needs before it can take
  // this one. setsid succeeds because a freshly forked child leads no process group.
  setsid();
  int tty = open(terminal, O_RDWR | (controlling ? 0 : O_NOCTTY));
  if (tty < 0 || (controlling && ioctl(tty, TIOCSCTTY, 0) != 0)) _exit(126);
  int output = tty;
  // Opened before the chdir below, so a relative path is taken from the test's own directory.
  if (outputFile != nullptr) output = open(outputFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (output < 0) _exit(126);
  // This pipe holds the program back before its exec until the shell has made it the foreground
  // job.
  int go[2];
  if (pipe(go) != 0) _exit(126);
  pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    char ready;
    while (read(go[0], &ready, 1) < 0 && errno == EINTR) {
    }
    // Ignored signals and the signal mask survive exec, so what the test process had set would
    // otherwise reach the program.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal : kDefaultSignals) sigaction(signal, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Standard error stays on the terminal even when standard output goes to a file.
    if (dup2(tty, 0) < 0 || dup2(output, 1) < 0 || dup2(tty, 2) < 0) _exit(126);
    if (chdir(directory) != 0) _exit(126);
    execv(argv[0], argv);
    // By now the pid may have been reported, so a failed exec shows up as exit status 127 and not
    // as a failure of start().
    _exit(127);
  }
  if (program < 0) _exit(126);
  // Both sides set the group, so that it is set before either goes on.
  setpgid(program, program);
  // Set after the fork, so the program does not inherit it. A process in a background group that
  // calls tcsetpgrp would otherwise be sent SIGTTOU.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTTOU, &ignore, nullptr);
  if (controlling) tcsetpgrp(tty, program);
  writeExactly(go[1], "g", 1);
  close(tty);
  writeExactly(report, &program, sizeof program);
  int status = 0;
  // Without WUNTRACED this returns only when the program ends; a stop by Ctrl-Z is not reported.
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  writeExactly(report, &status, sizeof status);
  _exit(0);
}

}  // namespace

PtySession::PtySession() {
  // O_NOCTTY keeps the terminal from becoming the test process's own controlling terminal, and
  // O_CLOEXEC keeps the descriptor out of programs it executes.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  const char* name = ptsname(master_);
  if (name == nullptr) return;
  slaveName_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return;
  winsize size{};
  size.ws_row = ScreenEmulator::kRows;
  size.ws_col = ScreenEmulator::kColumns;
  // available() looks only at slave_, so a failure here has to reset it to -1, as the earlier
  // returns leave it. The mode is saved before any program can change it.
  if (ioctl(slave_, TIOCSWINSZ, &size) != 0 || tcgetattr(slave_, &initialMode_) != 0) {
    close(slave_);
    slave_ = -1;
  }
}

PtySession::~PtySession() {
  // The program is killed first, because the shell ends only after it and the wait below would
  // otherwise block. Once status_ is set the pid has been reaped and may belong to another
  // process.
  if (program_ > 0 && !status_) kill(program_, SIGKILL);
  if (shell_ > 0) {
    while (waitpid(shell_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (report_ >= 0) close(report_);
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

::testing::AssertionResult PtySession::start(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::filesystem::path& workingDirectory) {
  if (!available()) return ::testing::AssertionFailure() << "no pseudo-terminal";
  // Everything the child needs is prepared here: after fork it may only make
  // async-signal-safe calls.
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of `words`, so `words` must not change from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string directory = workingDirectory.string();
  const std::string outputFile = outputFile_.string();
  int report[2];
  // Close-on-exec keeps the program from holding the write end, which would hide the shell's end
  // from the reader.
  if (pipe2(report, O_CLOEXEC) != 0)
    return ::testing::AssertionFailure() << "pipe: " << std::strerror(errno);

  shell_ = fork();
  if (shell_ < 0) return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
  if (shell_ == 0) {
    // The shell itself never calls exec, so O_CLOEXEC does not close these for it.
    close(master_);
    close(slave_);
    close(report[0]);
    runShell(slaveName_.c_str(), directory.c_str(), argv.data(),
             outputFile_.empty() ? nullptr : outputFile.c_str(), controlling_, report[1]);
  }
  // With the parent's copy closed, a shell that exits early gives end of file at once instead of a
  // full wait.
  close(report[1]);
  report_ = report[0];
  if (!readExactly(report_, &program_, sizeof program_, kPatience)) {
    // A value not above 0 turns off signal() and the kill in the destructor; kill with -1 would
    // reach every process the user may signal.
    program_ = -1;
    return ::testing::AssertionFailure() << "the program did not start";
  }
  return ::testing::AssertionSuccess();
}

termios PtySession::mode() const {
  termios current{};
  if (tcgetattr(slave_, &current) != 0) ADD_FAILURE() << "tcgetattr: " << std::strerror(errno);
  return current;
}

void PtySession::type(std::string_view keys) {
  while (!keys.empty()) {
    ssize_t written = write(master_, keys.data(), keys.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ADD_FAILURE() << "cannot type: " << std::strerror(errno);
      return;
    }
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

::testing::AssertionResult PtySession::typeKeys(std::string_view keys) {
  ::testing::AssertionResult ready =
      waitUntil("the terminal in single-key mode", [&] { return (mode().c_lflag & ICANON) == 0; });
  // While ICANON is set the terminal holds input until a line is complete and interprets editing
  // keys itself. After a timeout nothing is typed.
  if (ready) type(keys);
  return ready;
}

void PtySession::signal(int signalNumber) {
  if (program_ > 0 && !status_) kill(program_, signalNumber);
}

void PtySession::stopOutput() {
  tcflow(slave_, TCOOFF);
}

void PtySession::resumeOutput() {
  tcflow(slave_, TCOON);
}

void PtySession::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // Setting the size on the master changes the same terminal; the kernel sends SIGWINCH to the
  // foreground group, and only when the size differs.
  if (ioctl(master_, TIOCSWINSZ, &size) != 0)
    ADD_FAILURE() << "TIOCSWINSZ: " << std::strerror(errno);
}

void PtySession::writeFromElsewhere(std::string_view text) {
  // Text written on the slave side reaches the master like the program's own, so it also lands in
  // output_ and on the emulated screen.
  if (::write(slave_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    ADD_FAILURE() << "cannot write on the terminal: " << std::strerror(errno);
}

::testing::AssertionResult PtySession::waitForOutput(std::string_view text) {
  return waitUntil('"' + std::string(text) + "\" in the output", [&] {
    // With "ab ab" in output_, a first call for "ab" moves seen_ to 2 and a second finds the one
    // at 3 and moves it to 5. A miss leaves seen_ alone, so text arriving in pieces is found once
    // complete.
    std::size_t found = output_.find(text, seen_);
    if (found == std::string::npos) return false;
    seen_ = found + text.size();
    return true;
  });
}

::testing::AssertionResult PtySession::waitForText(int row, int column, std::string_view text) {
  std::ostringstream what;
  what << '"' << text << "\" at (" << row << ", " << column << ")";
  return waitFor(what.str(), [&](const ScreenEmulator& screen) {
    return screen.cells(row, column, text.size()) == text;
  });
}

::testing::AssertionResult PtySession::waitForCursor(int row, int column) {
  std::ostringstream what;
  what << "the cursor at (" << row << ", " << column << ")";
  return waitFor(what.str(), [&](const ScreenEmulator& screen) {
    return screen.cursorRow() == row && screen.cursorColumn() == column;
  });
}

::testing::AssertionResult PtySession::waitForScreen(std::string_view text, int row, int column) {
  ::testing::AssertionResult shown = waitFor("the screen below", [&](const ScreenEmulator& screen) {
    return screen.text() == text && screen.cursorRow() == row && screen.cursorColumn() == column;
  });
  if (!shown) shown << "expected (cursor at " << row << ", " << column << "):\n" << text;
  return shown;
}

::testing::AssertionResult PtySession::waitFor(
    const std::string& what, const std::function<bool(const ScreenEmulator&)>& ready) {
  return waitUntil(what, [&] { return ready(screen_); });
}

::testing::AssertionResult PtySession::waitUntilBlocked() {
  // Sleeping for five checks in a row: waiting, not between two steps.
  int sleepingChecks = 0;
  return waitUntil(
      "the program blocked",
      [&] {
        // Any other state starts the count again. The checks are at least 20 ms apart, so five in
        // a row span at least 80 ms.
        sleepingChecks = programState() == 'S' ? sleepingChecks + 1 : 0;
        return sleepingChecks == 5;
      },
      false);
}

::testing::AssertionResult PtySession::waitUntilBlockedWriting() {
  return waitUntil(
      "the program waiting in a write",
      [&] { return programState() == 'S' && programSystemCall() == SYS_write; }, false);
}

::testing::AssertionResult PtySession::waitUntilStopped() {
  ::testing::AssertionResult stopped =
      waitUntil("the program stopped", [&] { return programState() == 'T'; });
  // Everything it sent before it stopped is shown.
  readAvailable();
  return stopped;
}

void PtySession::readAvailable() {
  while (readOutput(milliseconds(0))) {
  }
}

::testing::AssertionResult PtySession::waitUntil(const std::string& what,
                                                 const std::function<bool()>& ready,
                                                 bool readMeanwhile) {
  const Clock::time_point deadline = Clock::now() + kPatience;
  for (;;) {
    // Tested before the deadline, so a condition that came true during the last step still counts.
    if (ready()) return ::testing::AssertionSuccess();
    if (Clock::now() >= deadline) {
      return ::testing::AssertionFailure()
             << "waited " << kPatience.count() << " ms for " << what << "\n"
             << describe();
    }
    if (readMeanwhile)
      readOutput(kPollStep);
    else
      std::this_thread::sleep_for(kPollStep * 2);
  }
}

char PtySession::programState() const {
  return processState(program_);
}

long PtySession::programSystemCall() const {
  std::ifstream call("/proc/" + std::to_string(program_) + "/syscall");
  long number = -1;
  // While the process is running the file holds a word instead of a number and the extraction
  // fails. It then stores 0, which could pass for a real call number, hence the explicit -1.
  return call >> number ? number : -1;
}

bool PtySession::collectStatus() {
  // The pipe delivers the status once, so later calls must answer from status_.
  if (status_) return true;
  int status = 0;
  if (program_ <= 0 || !readExactly(report_, &status, sizeof status, milliseconds(0))) return false;
  // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
  if (WIFEXITED(status))
    status_ = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    status_ = 128 + WTERMSIG(status);
  else
    status_ = -1;
  return true;
}

std::optional<int> PtySession::waitForExit() {
  if (!waitUntil("the program's end", [&] { return collectStatus(); })) return std::nullopt;
  // What the program wrote last may still be on its way to the master side.
  readAvailable();
  return status_;
}

std::optional<int> PtySession::waitForExitUnread() {
  if (!waitUntil(
          "the program's end", [&] { return collectStatus(); }, false))
    return std::nullopt;
  readAvailable();
  return status_;
}

bool PtySession::readOutput(milliseconds wait) {
  pollfd ready{master_, POLLIN, 0};
  int count = poll(&ready, 1, static_cast<int>(wait.count()));
  if (count <= 0 || (ready.revents & POLLIN) == 0) {
    // Nothing to read: a hang-up would return at once, so wait all the same.
    if (count > 0) std::this_thread::sleep_for(wait);
    return false;
  }
  // One call takes at most 4096 bytes, so readAvailable() repeats it until nothing is left.
  char bytes[4096];
  ssize_t got = read(master_, bytes, sizeof bytes);
  if (got <= 0) return false;
  std::string_view arrived(bytes, static_cast<std::size_t>(got));
  output_ += arrived;
  screen_.feed(arrived);
  return true;
}

void PtySession::showBeforeStart(std::string_view text) {
  // This bypasses the terminal, so the CR is added here by hand, and the text does not enter
  // output_, where waitForOutput() searches.
  for (char c : text) screen_.feed(c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1));
}

std::string PtySession::describe() const {
  std::ostringstream shown;
  shown << "screen (cursor at " << screen_.cursorRow() << ", " << screen_.cursorColumn() << "):\n";
  for (int r = 1; r <= ScreenEmulator::kRows; ++r) {
    shown << (r < 10 ? " " : "") << r << "|" << screen_.row(r) << "\n";
  }
  if (!screen_.unexpected().empty()) shown << "not understood:\n" << screen_.unexpected();
  return shown.str();
}

char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may hold some itself: in "42 (a) b) S 1" only the
  // last ')' is followed by a space and the state. A process that is gone gives '?'.
  std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

::testing::AssertionResult sameMode(const termios& expected, const termios& actual) {
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  // The first difference turns the result into a failure and later ones add to its message. Values
  // are in octal: 8 expected and 10 found reads "is 012, was 010".
  auto differs = [&](const char* field, unsigned long want, unsigned long got) {
    if (want == got) return;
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

}  // namespace scenery::testing
