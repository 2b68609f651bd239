#include "editor/core/interrupt.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <csignal>
#include <ctime>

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

InputWait waitForInput(int fd, int timeoutMs, WakingSignals waking) {
  sigset_t interrupting;
  sigset_t previous;
  sigemptyset(&interrupting);
  for (int signalNumber : kInterruptingSignals) sigaddset(&interrupting, signalNumber);
  for (int signalNumber : waking.signals) sigaddset(&interrupting, signalNumber);
  pthread_sigmask(SIG_BLOCK, &interrupting, &previous);
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  InputWait result = InputWait::Failed;
  for (;;) {
    if (interruptArrived) {
      result = InputWait::Interrupted;
      break;
    }
    if (waking.noted != nullptr && waking.noted()) {
      result = InputWait::Woken;
      break;
    }
    pollfd waiting{fd, POLLIN, 0};
    int ready = ::ppoll(&waiting, 1, timeoutMs < 0 ? nullptr : &timeout, &previous);
    if (ready > 0) result = InputWait::Ready;
    if (ready == 0) result = InputWait::TimedOut;
    if (ready >= 0 || errno != EINTR) break;
  }
  int error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return result;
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
