/*
 * Keeps one process-wide watch on interrupting signals and builds on it a wait that tests the
 * signal flags and then sleeps in ppoll(), with no gap between the two.
 */
#include "editor/screens/input_wait.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <ctime>

namespace keldrin {
namespace {

InterruptWatch& watched() {
  static InterruptWatch watch;
  return watch;
}

}  // namespace

void watchInterrupts(InterruptWatch watch) {
  watched() = watch;
}

bool interruptNoted() {
  return watched().requested != nullptr && watched().requested();
}

InputWait waitForInput(int fd, int timeoutMs, WakingSignals waking) {
  sigset_t interrupting;
  sigset_t previous;
  sigemptyset(&interrupting);
  for (int signalNumber : watched().signals) sigaddset(&interrupting, signalNumber);
  for (int signalNumber : waking.signals) sigaddset(&interrupting, signalNumber);
  pthread_sigmask(SIG_BLOCK, &interrupting, &previous);
  // 1500 ms becomes 1 s and 500000000 ns; for a negative timeout ppoll() gets null instead.
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  InputWait result = InputWait::Failed;
  for (;;) {
    if (interruptNoted()) {
      result = InputWait::Interrupted;
      break;
    }
    if (waking.noted != nullptr && waking.noted()) {
      result = InputWait::Woken;
      break;
    }
    pollfd waiting{fd, POLLIN, 0};
    // The old mask comes back in one atomic step with the sleep, so a signal held back until now
    // breaks it with EINTR and the loop tests the flags again.
    int ready = ::ppoll(&waiting, 1, timeoutMs < 0 ? nullptr : &timeout, &previous);
    if (ready > 0) result = InputWait::Ready;
    if (ready == 0) result = InputWait::TimedOut;
    if (ready >= 0 || errno != EINTR) break;
  }
  // The caller reads errno after Failed, so ppoll()'s value is kept across the mask call.
  int error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return result;
}

}  // namespace keldrin
