/*
 * Forks, runs `body` in the child and turns the child's exit status into an assertion result. The
 * child inherits the test's earlier results, so `parts` marks where its own begin. Only the exit
 * status comes back to the parent.
 */
#include "tests/support/in_child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace scenery::testing {
namespace {

constexpr std::chrono::seconds kPatience{30};

// Whether a failure was reported in the current test since `parts` of its
// results were recorded.
bool failedSince(int parts) {
  // With 2 parts recorded before the fork, the scan starts at index 2, so an earlier failure is
  // not blamed on `body`.
  const ::testing::TestResult* result =
      ::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = parts; i < result->total_part_count(); ++i) {
    if (result->GetTestPartResult(i).failed()) return true;
  }
  return false;
}

}  // namespace

::testing::AssertionResult inChildProcess(const std::function<void()>& body) {
  const int parts =
      ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  // Text still buffered at the fork would be printed by both processes.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return ::testing::AssertionFailure() << "fork failed";
  if (child == 0) {
    body();
    // _exit flushes no stdio buffers, so this must come first.
    std::fflush(nullptr);
    _exit(failedSince(parts) ? 1 : 0);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait soon returns and leaves no zombie.
      waitpid(child, &status, 0);
      return ::testing::AssertionFailure() << "the child did not end in time";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
  if (WIFSIGNALED(status))
    return ::testing::AssertionFailure() << "the child was ended by signal " << WTERMSIG(status);
  return ::testing::AssertionFailure() << "the child failed (its failures are printed above)";
}

}  // namespace scenery::testing
