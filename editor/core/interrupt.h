// Interrupting signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) abandon the run instead of
// killing the program, so that the abort path can delete the unfinished
// files and the terminal gets its mode back.
//
// The handlers only note the signal. The editor polls interruptRequested()
// once per record; the key and word reads check it too and report an
// interrupt as the end of input, which the caller treats like <ESC>.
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

// How a wait for input ended.
enum class InputWait { Ready, TimedOut, Interrupted, Woken, Failed };

// Signals besides the interrupting ones that end a wait (as Woken) once
// their own handler has noted them; `noted` tells whether one has.
struct WakingSignals {
  std::span<const int> signals;
  bool (*noted)() = nullptr;
};

// Waits until the file descriptor has input (or its end) or an interrupting
// signal arrives; a negative timeout waits for ever. The signals stay
// blocked from the check of the flag until the wait itself lets them in, so
// a signal arriving just before the wait still ends it. Failed leaves errno.
InputWait waitForInput(int fd, int timeoutMs, WakingSignals waking = {});

// Forgets an interrupt that a test raised on purpose.
void resetInterruptForTests();

}  // namespace keldrin
