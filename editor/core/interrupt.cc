#include "editor/core/interrupt.h"

#include <signal.h>

#include <csignal>

namespace keldrin {
namespace {

// The number of the first interrupting signal that arrived; 0 before.
volatile std::sig_atomic_t interruptArrived = 0;

extern "C" void noteInterrupt(int signalNumber) {
  if (interruptArrived == 0) interruptArrived = signalNumber;
}

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void catchSignal(int signalNumber) {
  struct sigaction previous {};
  if (sigaction(signalNumber, nullptr, &previous) != 0) return;
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = noteInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: blocked reads end with EINTR
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void installInterruptHandlers() {
  // Ctrl-\ raises SIGQUIT from the keyboard as Ctrl-C raises SIGINT: it
  // must not leave the terminal raw and the new file half written either.
  for (int signalNumber : kInterruptingSignals) catchSignal(signalNumber);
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

void resetInterruptForTests() {
  interruptArrived = 0;
}

}  // namespace keldrin
