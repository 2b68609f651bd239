#include "editor/control/interrupt.h"

#include <signal.h>

#include <csignal>

namespace keldrin {
namespace {

volatile std::sig_atomic_t interruptArrived = 0;

extern "C" void noteInterrupt(int) {
  interruptArrived = 1;
}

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
  constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (int signalNumber : kInterruptingSignals) catchSignal(signalNumber);
}

bool interruptRequested() {
  return interruptArrived != 0;
}

void resetInterruptForTests() {
  interruptArrived = 0;
}

}  // namespace keldrin
