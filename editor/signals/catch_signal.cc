/*
 * Reads a signal's present action first, and replaces it only when that action is not to ignore
 * the signal.
 */
#include "editor/signals/catch_signal.h"

namespace keldrin {

bool catchUnlessIgnored(int signalNumber, void (*handler)(int), AfterSignal after,
                        struct sigaction* found) {
  struct sigaction previous {};
  if (sigaction(signalNumber, nullptr, &previous) != 0) return false;
  // Stored before the ignore check, so that an ignored signal's action is reported too.
  if (found != nullptr) *found = previous;
  if (previous.sa_handler == SIG_IGN) return false;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = after == AfterSignal::kResumeCalls ? SA_RESTART : 0;
  return sigaction(signalNumber, &action, nullptr) == 0;
}

}  // namespace keldrin
