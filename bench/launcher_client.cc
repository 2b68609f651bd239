/*
 * Runs programs through a helper process, talking to it over two pipes. The constructor forks the
 * helper once; each run then writes one tab-separated line and blocks until five numbers come
 * back. Answers carry no mark of their request, so calls must follow one another.
 */
#include "bench/launcher_client.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace bench {

Launcher::Launcher(const std::string& launcherPath) {
  int toLauncher[2];
  int fromLauncher[2];
  if (::pipe(toLauncher) != 0 || ::pipe(fromLauncher) != 0)
    throw std::runtime_error("cannot make the launcher's pipes");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot start the launcher");
  if (pid_ == 0) {
    ::dup2(toLauncher[0], 0);
    ::dup2(fromLauncher[1], 1);
    // The child must drop its copy of the request pipe's write end, or its own standard input
    // would never reach end of file.
    for (int fd : {toLauncher[0], toLauncher[1], fromLauncher[0], fromLauncher[1]}) ::close(fd);
    char* argv[] = {const_cast<char*>(launcherPath.c_str()), nullptr};
    ::execv(argv[0], argv);
    _exit(127);
  }
  ::close(toLauncher[0]);
  ::close(fromLauncher[1]);
  requests_ = ::fdopen(toLauncher[1], "w");
  answers_ = ::fdopen(fromLauncher[0], "r");
  if (requests_ == nullptr || answers_ == nullptr)
    throw std::runtime_error("cannot talk to the launcher");
}

Launcher::~Launcher() {
  // Closing the requests first gives the launcher end of file, which ends its loop and lets the
  // wait below return.
  if (requests_ != nullptr) std::fclose(requests_);
  if (answers_ != nullptr) std::fclose(answers_);
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

Outcome Launcher::run(const std::string& directory, const std::string& input,
                      const std::string& output, const std::vector<std::string>& argv) {
  std::string request = directory + '\t' + input + '\t' + output;
  for (const std::string& argument : argv) request += '\t' + argument;
  request += '\n';
  // Without the flush the request could sit in the buffer while fscanf waits for its answer.
  if (std::fputs(request.c_str(), requests_) == EOF || std::fflush(requests_) != 0)
    throw std::runtime_error("the launcher is gone");
  long long wall = 0;
  long long cpu = 0;
  Outcome outcome;
  if (std::fscanf(answers_, "%d %lld %lld %ld %ld", &outcome.status, &wall, &cpu, &outcome.peakKib,
                  &outcome.pageFaults) != 5)
    throw std::runtime_error("no answer from the launcher");
  outcome.wallMilliseconds = static_cast<double>(wall) / 1e6;
  outcome.cpuMilliseconds = static_cast<double>(cpu) / 1e6;
  return outcome;
}

}  // namespace bench
