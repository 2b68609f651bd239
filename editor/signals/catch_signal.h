// Catching a signal the way both of the editor's signal modules do: the
// interrupts (editor/core/interrupt.h) and the terminal's job-control and
// window events (editor/screens/terminal_events.h).
#pragma once

#include <signal.h>

namespace keldrin {

// Whether a system call that the signal breaks is resumed afterwards.
enum class AfterSignal { kResumeCalls, kBreakCalls };

// Installs `handler` for the signal, with no other signal blocked while it
// runs, unless the signal is ignored: one ignored when the program started
// (nohup, the interrupts of a background job) stays ignored. The action
// found is stored in `found` when it is given. False when the signal is
// left as it was.
bool catchUnlessIgnored(int signalNumber, void (*handler)(int), AfterSignal after,
                        struct sigaction* found = nullptr);

}  // namespace keldrin
