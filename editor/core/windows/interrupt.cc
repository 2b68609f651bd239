// The interrupts on Windows: the console's control events
// (editor/signals/console_control.h) in place of signals. Each is given as
// the number of the C runtime's signal that stands for it, so that the
// program can name it: SIGINT for Ctrl-C, SIGBREAK for Ctrl-Break, SIGTERM
// for a closed console window.
#include "editor/core/interrupt.h"

#include <csignal>

#include "editor/signals/console_control.h"

namespace keldrin {
namespace {

bool commitBegun = false;

}  // namespace

void installInterruptHandlers() {
  (void)catchConsoleControls();
}

// No signal interrupts a wait on Windows: a wait gives way to the control
// event's object instead.
std::span<const int> interruptingSignals() {
  return {};
}

bool interruptRequested() {
  return consoleControlNoted() != ConsoleControl::kNone;
}

int interruptSignal() {
  switch (consoleControlNoted()) {
    case ConsoleControl::kNone:
      return 0;
    case ConsoleControl::kInterrupt:
      return SIGINT;
    case ConsoleControl::kBreak:
      return SIGBREAK;
    case ConsoleControl::kClose:
      break;
  }
  return SIGTERM;
}

void holdInterruptsForCommit() {
  commitBegun = true;
}

bool interruptsHeld() {
  return commitBegun;
}

}  // namespace keldrin
