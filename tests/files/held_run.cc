/*
 * Starts KELDRIN_PATH with a pipe as its input and a temporary file as its output, so that a test
 * can drive it step by step. The constructor spawns the child, send() feeds the pipe,
 * waitForScreen() polls the file through screen(), and finish() closes the pipe and reaps the
 * child. finish() sets both keys_ and pid_ to -1, so a later call returns -1 and the destructor
 * does not kill a process already reaped.
 */
#include "tests/files/held_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace files::testing {

HeldRun::HeldRun(const std::filesystem::path& directory,
                 const std::vector<std::string>& arguments) {
  static int serial = 0;
  output_ = std::filesystem::temp_directory_path() /
            ("held-run-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
  int pipeEnds[2];
  // Without O_CLOEXEC the child would inherit the writing end too and never see its input end.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  keys_ = pipeEnds[1];
  std::vector<std::string> words{KELDRIN_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into `words`, which must not change from here until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  int result = ::posix_spawn(&pid_, KELDRIN_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[0]);
  if (result != 0) throw std::runtime_error("cannot start KELDRIN");
}

HeldRun::~HeldRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    finish();
  }
  std::error_code ignored;
  std::filesystem::remove(output_, ignored);
}

void HeldRun::send(const std::string& keys) {
  ::signal(SIGPIPE, SIG_IGN);
  if (keys_ >= 0 && ::write(keys_, keys.data(), keys.size()) < 0) {
    // The run has ended already; its status tells.
  }
}

std::string HeldRun::screen() const {
  std::ifstream in(output_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HeldRun::waitForScreen(const std::string& text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

int HeldRun::finish() {
  // Closed before the wait: a child still reading keys would otherwise never end, nor would
  // waitpid.
  if (keys_ >= 0) ::close(keys_);
  keys_ = -1;
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t waited = ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace files::testing
