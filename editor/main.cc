// KELDRIN: the group editor for scenery files.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/control/main_loop.h"
#include "editor/core/interrupt.h"
#include "editor/screens/real_terminal.h"

namespace {

constexpr const char* kUsage =
    "Usage: KELDRIN [SCENERY]\n"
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
    "time, so an edit can be run from a script.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!arguments.empty()) {
    const std::string& first = arguments.front();
    if (first == "-h" || first == "--help") {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (first == "--version") {
      std::puts("KELDRIN 1.9");
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  keldrin::installInterruptHandlers();
  // A screen nobody reads any more (standard output a closed pipe) must not
  // end the program in the middle of a pass: the writes fail instead, and
  // the run goes on to its end, which the exit status tells.
  std::signal(SIGPIPE, SIG_IGN);
  // Likewise a file size limit (ulimit -f): the write past it fails, with
  // its site, and the run is abandoned cleanly.
  std::signal(SIGXFSZ, SIG_IGN);
  keldrin::RealTerminal terminal;
  return keldrin::runEditor(terminal, arguments);
}
