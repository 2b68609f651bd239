// Interrupting signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) abandon the run instead of
// killing the program, so that the abort path can delete the unfinished
// files and the terminal gets its mode back.
//
// The handlers only note the signal. The editor polls interruptRequested()
// once per record; the key and word reads, which are given the flag by the
// program (screens/input_wait.h), check it too and report an interrupt as
// the end of input, which the caller treats like <ESC>.
//
// On Windows the console's control events take the signals' place
// (windows/interrupt.cc): Ctrl-C, Ctrl-Break and a closed console window.
#pragma once

#include <span>

namespace keldrin {

// Installs the handlers without SA_RESTART, so that a read blocked on the
// keyboard returns at once with EINTR. A signal that was ignored when the
// program started (nohup, background job) stays ignored.
void installInterruptHandlers();

// True once one of the signals has arrived.
bool interruptRequested();
// The first of them that arrived; 0 before any did.
int interruptSignal();

// From the first rename of a commit on, the edit is made: a signal is
// still noted, but the run finishes the commit and ends as an edit, so the
// program exits as after one (with a warning) rather than by the signal.
// Marked by the commit, asked once the run has ended.
void holdInterruptsForCommit();
bool interruptsHeld();

// The signals the handlers catch, for a wait that must give way to them.
std::span<const int> interruptingSignals();

}  // namespace keldrin
