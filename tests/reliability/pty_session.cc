/*
 * Runs a program on a pseudo-terminal so that a test can type to it, read its output and send it
 * signals. The constructor starts the child on the slave end, and the destructor kills and reaps
 * it if it still runs. Output moves from the master into screen_ only while waitFor, waitForExit
 * or childExited reads it. The waits learn of the child's end through childExited, which keeps the
 * status for waitForExit.
 */
#include "tests/reliability/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace scenery::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll would take a negative timeout as no limit.
int millisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The state letter of /proc/PID/stat: R running, S sleeping, and so on.
char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name before the state stands in parentheses and may itself hold spaces or a ')',
  // so the last one is sought: "7 (a) b) S 1" gives S.
  std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

}  // namespace

PtySession::PtySession(const std::string& program, const std::filesystem::path& directory,
                       const std::vector<std::string>& arguments) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  std::string slaveName = ::ptsname(master_);
  winsize size{25, 80, 0, 0};
  ::ioctl(master_, TIOCSWINSZ, &size);
  // Keeping the slave open lets currentMode work after the child has ended. The mode is saved
  // before the child exists to change it.
  slave_ = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0 || ::tcgetattr(slave_, &initialMode_) != 0)
    throw std::runtime_error("cannot open " + slaveName);

  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers look into words, which must not grow from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // A new session, then the slave opened without O_NOCTTY: it becomes the
  // child's controlling terminal, with the child in the foreground.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, slaveName.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  // The change of directory comes before the program is executed, so a relative program path would
  // be looked up from there.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  int result = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) throw std::runtime_error("cannot start " + program);
}

PtySession::~PtySession() {
  // A child already reaped is left alone, as its pid may belong to another process by now.
  if (!exited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

termios PtySession::currentMode() const {
  termios mode{};
  if (::tcgetattr(slave_, &mode) != 0) throw std::runtime_error("tcgetattr failed");
  return mode;
}

void PtySession::type(const std::string& keys) {
  std::size_t sent = 0;
  while (sent < keys.size()) {
    ssize_t written = ::write(master_, keys.data() + sent, keys.size() - sent);
    // A write may be interrupted or take only part of the keys; the loop goes on from the first
    // unsent byte.
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw std::runtime_error("cannot type");
    sent += static_cast<std::size_t>(written);
  }
}

long PtySession::readSome(int timeoutMs) {
  pollfd ready{master_, POLLIN, 0};
  if (::poll(&ready, 1, timeoutMs) <= 0) return 0;
  char buffer[4096];
  ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got > 0) screen_.append(buffer, static_cast<std::size_t>(got));
  return got;
}

void PtySession::drain() {
  while (readSome(0) > 0) {
  }
}

bool PtySession::childExited() {
  if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) {
    exited_ = true;
    // Output written just before the end may still wait in the terminal.
    drain();
  }
  return exited_;
}

bool PtySession::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    std::size_t found = screen_.find(text, seen_);
    if (found != std::string::npos) {
      // The next search starts behind this match, so a prompt shown twice must be waited for
      // twice.
      seen_ = found + text.size();
      return true;
    }
    if (millisecondsUntil(deadline) == 0 || childExited()) return false;
    // Short slices, because the slave held open here keeps the master from reporting a hang-up
    // when the child ends.
    readSome(std::min(millisecondsUntil(deadline), 50));
  }
}

bool PtySession::waitUntilBlocked(std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  int sleepingChecks = 0;
  while (millisecondsUntil(deadline) > 0) {
    // One check could catch a brief sleep, so five in a row are needed and any other state starts
    // the count again.
    sleepingChecks = processState(pid_) == 'S' ? sleepingChecks + 1 : 0;
    if (sleepingChecks == 5) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void PtySession::signal(int signalNumber) {
  ::kill(pid_, signalNumber);
}

int PtySession::waitForExit(std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  while (!childExited()) {
    if (millisecondsUntil(deadline) == 0) return -1;
    // Reading goes on here, or a child with much output could block on a full terminal and never
    // exit.
    readSome(std::min(millisecondsUntil(deadline), 20));
  }
  // Death by a signal gives -1, as a timeout does.
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

}  // namespace scenery::testing
