// bench_launcher: starts the programs the benchmark measures and reports
// each one's time and peak memory.
//
// A child made by fork starts with a copy of its parent's memory, and the
// kernel counts that copy in the child's peak even after exec; so the
// programs are started from this small process rather than from the
// benchmark itself, and what wait4 reports is the measured program's own.
//
// Requests come on standard input, one a line, fields separated by tabs:
//   DIRECTORY  INPUT  OUTPUT  PROGRAM  ARGUMENTS...
// The program runs in DIRECTORY with INPUT as standard input and OUTPUT
// as standard output (both relative to DIRECTORY or absolute). Each
// request is answered on standard output by one line:
//   STATUS  WALL_NANOSECONDS  CPU_NANOSECONDS  PEAK_KIB  PAGE_FAULTS
// where STATUS is the exit status, or 128 + the signal that ended it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

constexpr int kMaxFields = 64;

long long nanoseconds(const timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long long nanoseconds(const timeval& t) {
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_usec * 1000LL;
}

// Splits a line at its tabs in place; returns the number of fields.
int splitFields(char* line, char** fields) {
  int count = 0;
  char* field = line;
  while (count < kMaxFields - 1) {
    fields[count++] = field;
    char* tab = std::strchr(field, '\t');
    if (tab == nullptr) break;
    *tab = '\0';
    field = tab + 1;
  }
  fields[count] = nullptr;
  return count;
}

[[noreturn]] void startChild(char** fields) {
  if (::chdir(fields[0]) != 0) _exit(126);
  int input = ::open(fields[1], O_RDONLY | O_CLOEXEC);
  int output = ::open(fields[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (input < 0 || output < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0) _exit(126);
  ::execve(fields[3], fields + 3, environ);
  _exit(127);
}

void runRequest(char** fields) {
  timespec start{};
  timespec end{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = ::fork();
  if (pid == 0) startChild(fields);
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) {
    std::printf("-1 0 0 0 0\n");
    return;
  }
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%d %lld %lld %ld %ld\n", code, nanoseconds(end) - nanoseconds(start),
              nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime), usage.ru_maxrss,
              usage.ru_minflt + usage.ru_majflt);
}

}  // namespace

int main() {
  static char line[16384];
  char* fields[kMaxFields];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    line[std::strcspn(line, "\n")] = '\0';
    if (splitFields(line, fields) < 4) {
      std::printf("-1 0 0 0 0\n");
    } else {
      runRequest(fields);
    }
    if (std::fflush(stdout) != 0) return 1;
  }
  return 0;
}
