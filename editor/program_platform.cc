#include "program_platform.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "command_line/exit_status.h"
#include "editor/screens/posix_console.h"
#include "files/standard_descriptors.h"

namespace keldrin::program {
namespace {

// The screen on the terminal where the keys are typed: standard output, or
// the terminal opened again (screenOutputFor), closed after the device.
class PosixScreenConsole final : public ScreenConsole {
 public:
  explicit PosixScreenConsole(const ScreenOutput& screen)
      : screen_(screen), console_(STDIN_FILENO, screen.fd, STDERR_FILENO) {}
  ~PosixScreenConsole() override {
    // The terminal took every byte before it was left.
    if (screen_.opened) (void)close(screen_.fd);
  }
  PosixScreenConsole(const PosixScreenConsole&) = delete;
  PosixScreenConsole& operator=(const PosixScreenConsole&) = delete;

  ConsoleDevice& device() override { return console_; }
  bool accountOnStandardOutput() const override {
    return isatty(STDOUT_FILENO) == 1 || screen_.opened;
  }

 private:
  ScreenOutput screen_;
  PosixConsole console_;
};

}  // namespace

// A closed standard input must not become the scenery file, nor a closed
// standard output a file the screen writes.
bool prepareStandardStreams() {
  return files::makeStandardDescriptorsValid();
}

std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void keepRunningWhenWritesFail() {
  // A screen nobody reads any more (standard output a closed pipe) must not
  // end the program in the middle of a pass: the writes fail instead, and
  // the run goes on to its end, which the exit status tells.
  std::signal(SIGPIPE, SIG_IGN);
  // Likewise a file size limit (ulimit -f): the write past it fails, with
  // its site, and the run is abandoned cleanly.
  std::signal(SIGXFSZ, SIG_IGN);
}

std::unique_ptr<ScreenConsole> openScreenConsole(std::string& refusal) {
  const ScreenOutput screen = screenOutputFor(STDIN_FILENO, STDOUT_FILENO);
  if (screen.fd < 0) {
    refusal = "standard output is none, and " + screen.refusal;
    return nullptr;
  }
  return std::make_unique<PosixScreenConsole>(screen);
}

// The signal's default action ends the program. The run has cleaned up
// already, so no core is dumped.
void endByInterrupt(int signalNumber) {
  rlimit core{};
  if (getrlimit(RLIMIT_CORE, &core) == 0) {
    core.rlim_cur = 0;
    (void)setrlimit(RLIMIT_CORE, &core);
  }
  std::signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(command_line::kExitBySignal + signalNumber);
}

std::string interruptName(int signalNumber) {
  return strsignal(signalNumber);
}

}  // namespace keldrin::program
