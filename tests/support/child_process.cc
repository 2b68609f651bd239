/*
 * Starts a program with its three standard streams redirected, feeds it keys and gathers its
 * output until both output pipes end or time runs out. runChild creates the pipes, spawnChild
 * wires them into the child, and a single poll loop then serves all directions at once, so neither
 * process can block forever on a full pipe. A descriptor of -1 means closed throughout, and the
 * loop's end condition depends on that.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace scenery::testing {
namespace {

constexpr auto kTimeLimit = std::chrono::seconds(30);

// Both ends are close-on-exec, so the child keeps only the copies made by dup2. If it inherited
// the write end of its own input, it would never see end of file there. The ends are closed by
// runChild, not by a destructor.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    read = fds[0];
    write = fds[1];
  }
};

// Resetting to -1 makes a second close of the same end do nothing, which the unconditional closes
// at the end of runChild rely on.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A soft limit on the size of files written, for as long as it lives: a
// child spawned meanwhile inherits it. The test process writes nothing
// while the child starts.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(const std::optional<rlim_t>& limit) : active_(limit.has_value()) {
    if (!active_) return;
    // Ignored signals stay ignored across exec: the child's write past the
    // limit fails with EFBIG instead of ending it.
    ::signal(SIGXFSZ, SIG_IGN);
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("getrlimit failed");
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without privileges.
    rlimit lowered = saved_;
    lowered.rlim_cur = *limit;
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) throw std::runtime_error("setrlimit failed");
  }
  ~FileSizeLimit() {
    if (active_) ::setrlimit(RLIMIT_FSIZE, &saved_);
  }

 private:
  bool active_;
  rlimit saved_{};
};

// posix_spawn starts the child without copying the test process's address
// space, which the sanitizers make large.
pid_t spawnChild(const std::string& program, char* const* argv, const std::string& directory,
                 const ChildRun& run, const Pipe& in, const Pipe& out, const Pipe& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read, 0);
  // At most one of these cases applies, and screenFull wins over screenShut. In both, the output
  // pipe gets no writer in the child, so the parent reads end of file from it at once.
  if (run.screenFull)
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  else if (run.screenShut)
    posix_spawn_file_actions_addclose(&actions, 1);
  else
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  // The directory changes in the child only; the test process keeps its own.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // An ignored signal would stay ignored across exec, so the default action has to be requested
  // explicitly.
  if (run.fileSizeSignal) {
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }
  pid_t pid = -1;
  int result;
  {
    // The scope ends right after the spawn, so the test process gets its own limit back before it
    // does anything else.
    FileSizeLimit limit(run.fileSizeLimit);
    result = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself instead of setting errno.
  if (result != 0) throw std::runtime_error("cannot start " + program);
  return pid;
}

}  // namespace

ChildOutcome runChild(const std::string& program, const ChildRun& run) {
  std::vector<std::string> words{program};
  words.insert(words.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, which must not change or go away before the
  // spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string directory = run.directory.string();

  Pipe in, out, err;
  // Closed before the child starts, so that its very first write fails.
  if (run.screenClosed) closeFd(out.read);
  pid_t pid = spawnChild(program, argv.data(), directory, run, in, out, err);
  // The parent drops its copies of the child's ends. While it held a write end, reading the
  // matching pipe would never reach end of file and the loop would run into the deadline.
  closeFd(in.read);
  closeFd(out.write);
  closeFd(err.write);
  // The child may end before it reads every key.
  ::signal(SIGPIPE, SIG_IGN);
  ::fcntl(in.write, F_SETFL, O_NONBLOCK);

  ChildOutcome outcome;
  std::size_t keysSent = 0;
  // With no keys, the child sees end of file on its input straight away.
  if (run.keys.empty()) closeFd(in.write);
  auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  while (out.read >= 0 || err.read >= 0) {
    // poll skips negative descriptors and reports no events for them, so closed ends can stay in
    // the array.
    pollfd fds[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.timedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    std::string* into[2] = {&outcome.screen, &outcome.errors};
    int* fd[2] = {&out.read, &err.read};
    for (int i = 0; i < 2; ++i) {
      // A hang-up is handled by reading too: output still in the pipe is collected first, and the
      // end is closed once read returns 0.
      if (*fd[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t got = ::read(*fd[i], buffer, sizeof buffer);
      if (got > 0)
        into[i]->append(buffer, static_cast<std::size_t>(got));
      else if (got == 0 || errno != EINTR)
        closeFd(*fd[i]);
    }
    if (in.write >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // The pipe does not block, so a write may take only part of the keys; keysSent marks where
      // the next one resumes.
      ssize_t sent = ::write(in.write, run.keys.data() + keysSent, run.keys.size() - keysSent);
      if (sent > 0) keysSent += static_cast<std::size_t>(sent);
      // EAGAIN and EINTR are tried again on a later round. Any other error, such as EPIPE from a
      // child that has ended, gives up on the remaining keys.
      if ((sent < 0 && errno != EAGAIN && errno != EINTR) || keysSent == run.keys.size())
        closeFd(in.write);
    }
  }
  closeFd(in.write);
  closeFd(out.read);
  closeFd(err.read);
  int status = 0;
  // The wait also reaps a child killed at the deadline, whose outcome then carries SIGKILL as its
  // signal.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

}  // namespace scenery::testing
