/*
 * Notes terminal signals in flags and lets ordinary code act on them later. The handler only sets
 * a flag, takeTerminalEvent clears it, and stopUntilContinued performs the real stop that catching
 * SIGTSTP holds back. Handlers and saved actions are process-wide, so installing and removing work
 * as a pair.
 */
#include "editor/screens/terminal_events.h"

#include <signal.h>

#include <csignal>
#include <cstddef>
#include <iterator>

#include "editor/signals/catch_signal.h"

namespace keldrin {
namespace {

constexpr int kEventSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// Flags, not counters: several signals of one kind before the next take count as one event.
volatile std::sig_atomic_t suspendNoted = 0;
volatile std::sig_atomic_t continuedNoted = 0;
volatile std::sig_atomic_t resizeNoted = 0;

extern "C" void noteTerminalEvent(int signalNumber) {
  if (signalNumber == SIGTSTP) suspendNoted = 1;
  if (signalNumber == SIGCONT) continuedNoted = 1;
  if (signalNumber == SIGWINCH) resizeNoted = 1;
}

struct sigaction previousActions[std::size(kEventSignals)];
bool installed = false;

volatile std::sig_atomic_t* flagOf(TerminalEvent event) {
  switch (event) {
    case TerminalEvent::kSuspend:
      return &suspendNoted;
    case TerminalEvent::kContinued:
      return &continuedNoted;
    case TerminalEvent::kResized:
      break;
  }
  return &resizeNoted;
}

}  // namespace

void installTerminalEventHandlers() {
  // A second installation would save this file's own handler as the previous action, and removal
  // could no longer restore the original.
  if (installed) return;
  // Calls are resumed: only the waits for a key end early.
  for (std::size_t i = 0; i < std::size(kEventSignals); ++i) {
    (void)catchUnlessIgnored(kEventSignals[i], noteTerminalEvent, AfterSignal::kResumeCalls,
                             &previousActions[i]);
  }
  installed = true;
}

void removeTerminalEventHandlers() {
  if (!installed) return;
  for (std::size_t i = 0; i < std::size(kEventSignals); ++i)
    sigaction(kEventSignals[i], &previousActions[i], nullptr);
  installed = false;
}

std::span<const int> terminalEventSignals() {
  return kEventSignals;
}

bool terminalEventNoted() {
  return suspendNoted != 0 || continuedNoted != 0 || resizeNoted != 0;
}

bool takeTerminalEvent(TerminalEvent event) {
  volatile std::sig_atomic_t* flag = flagOf(event);
  if (*flag == 0) return false;
  *flag = 0;
  return true;
}

void stopUntilContinued() {
  struct sigaction byDefault {};
  struct sigaction handler {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  // With the handler in place, raise() would only set the flag again. The current action is saved
  // in `handler` to be put back afterwards.
  sigaction(SIGTSTP, &byDefault, &handler);
  sigset_t stop;
  sigset_t previousMask;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  // If SIGTSTP were blocked by the caller, raise() would leave it pending and return without
  // stopping.
  sigprocmask(SIG_UNBLOCK, &stop, &previousMask);
  raise(SIGTSTP);
  // Continued: Ctrl-Z is noted again from here on.
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);
  sigaction(SIGTSTP, &handler, nullptr);
}

}  // namespace keldrin
