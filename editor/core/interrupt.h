// Interrupting signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) abandon the run instead of
// killing the program, so that the abort path can delete the unfinished
// files and the terminal gets its mode back.
//
// The handlers only note the signal. The editor polls interruptRequested()
// once per record; the key and word reads check it too and report an
// interrupt as the end of input, which the caller treats like <ESC>.
#pragma once

namespace keldrin {

// Installs the handlers without SA_RESTART, so that a read blocked on the
// keyboard returns at once with EINTR. A signal that was ignored when the
// program started (nohup, background job) stays ignored.
void installInterruptHandlers();

// True once one of the signals has arrived.
bool interruptRequested();

// How a wait for input ended.
enum class InputWait { Ready, TimedOut, Interrupted, Failed };

// Waits until the file descriptor has input (or its end) or an interrupting
// signal arrives; a negative timeout waits for ever. The signals stay
// blocked from the check of the flag until the wait itself lets them in, so
// a signal arriving just before the wait still ends it. Failed leaves errno.
InputWait waitForInput(int fd, int timeoutMs);

// Forgets an interrupt that a test raised on purpose.
void resetInterruptForTests();

}  // namespace keldrin
