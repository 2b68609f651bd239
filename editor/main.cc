// KELDRIN: the group editor for scenery files.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "command_line/options.h"
#include "editor/control/main_loop.h"
#include "editor/core/interrupt.h"
#include "editor/screens/real_terminal.h"
#include "version.h"

namespace {

constexpr const char* kProgram = "KELDRIN";

constexpr const char* kUsage =
    "Usage: KELDRIN [OPTION]... [SCENERY]\n"
    "Edit a group of objects in a scenery file (.SC1 is assumed when the name\n"
    "has no '.'). The group is marked in the scenery with two radio towers at\n"
    "opposite corners and windsocks at its key points; the operation is chosen\n"
    "from a menu: Move, Move All, Delete, Copy, Cut, Paste, Reorder.\n"
    "The new file replaces the old one, which is kept as SCENERY.BAK.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "When standard input is not a terminal, keys are read from it one byte at a\n"
    "time, so an edit can be run from a script.\n"
    "\n"
    "Exit status: 0 after \"All done\"; 1 after <ESC>, the end of the keys or a\n"
    "failure; 2 for a wrong command line. A run ended by SIGINT, SIGTERM,\n"
    "SIGHUP or SIGQUIT dies by that signal once it has cleaned up.\n";

constexpr int kUsageError = 2;

enum OptionId { kHelpOption, kVersionOption };

constexpr command_line::Option kOptions[] = {
    {kHelpOption, "help", 'h'},
    {kVersionOption, "version"},
};

int printed(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int usageError(const std::string& error) {
  std::fputs(command_line::usageErrorText(kProgram, error).c_str(), stderr);
  return kUsageError;
}

// Ends the program by the signal that interrupted the run, with the
// signal's default action, so that the caller learns of it (128 + n in a
// shell). The run has cleaned up already, so no core is dumped.
[[noreturn]] void dieBy(int signalNumber) {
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
  _exit(128 + signalNumber);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const command_line::CommandLine line = command_line::parseCommandLine(kOptions, arguments);
  for (const command_line::GivenOption& option : line.options) {
    if (option.id == kHelpOption) return printed(kUsage);
    if (option.id == kVersionOption)
      return printed(std::string("KELDRIN ") + project::kVersion + "\n" + project::kLicenceNotice +
                     "\n");
  }
  if (!line.error.empty()) return usageError(line.error);
  if (line.operands.size() > 1) return usageError("extra operand '" + line.operands[1] + "'");

  keldrin::installInterruptHandlers();
  // A screen nobody reads any more (standard output a closed pipe) must not
  // end the program in the middle of a pass: the writes fail instead, and
  // the run goes on to its end, which the exit status tells.
  std::signal(SIGPIPE, SIG_IGN);
  // Likewise a file size limit (ulimit -f): the write past it fails, with
  // its site, and the run is abandoned cleanly.
  std::signal(SIGXFSZ, SIG_IGN);
  int status = 0;
  {
    keldrin::RealTerminal terminal;
    status = keldrin::runEditor(terminal, line.operands);
  }
  if (keldrin::interruptSignal() != 0) dieBy(keldrin::interruptSignal());
  return status;
}
