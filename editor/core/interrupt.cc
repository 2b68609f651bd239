#include "editor/core/interrupt.h"

#include <csignal>

#include "editor/signals/catch_signal.h"

namespace keldrin {
namespace {

// The number of the first interrupting signal that arrived; 0 before.
volatile std::sig_atomic_t interruptArrived = 0;

extern "C" void noteInterrupt(int signalNumber) {
  if (interruptArrived == 0) interruptArrived = signalNumber;
}

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

bool commitBegun = false;

}  // namespace

void installInterruptHandlers() {
  // Ctrl-\ raises SIGQUIT from the keyboard as Ctrl-C raises SIGINT: it
  // must not leave the terminal raw and the new file half written either.
  // Calls are broken, not resumed: a read blocked on the keyboard ends
  // with EINTR.
  for (int signalNumber : kInterruptingSignals)
    (void)catchUnlessIgnored(signalNumber, noteInterrupt, AfterSignal::kBreakCalls);
}

std::span<const int> interruptingSignals() {
  return kInterruptingSignals;
}

bool interruptRequested() {
  return interruptArrived != 0;
}

int interruptSignal() {
  return interruptArrived;
}

void holdInterruptsForCommit() {
  commitBegun = true;
}

bool interruptsHeld() {
  return commitBegun;
}

}  // namespace keldrin
