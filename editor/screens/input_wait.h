// A wait for the terminal's input that gives way to an interrupt. Which
// signals interrupt, and the flag their handlers set, belong to the
// program: it passes them in once, with watchInterrupts(), before the first
// read. Until then no read is ever interrupted.
//
// On Windows only the watch is here (windows/input_wait.cc): the console
// device waits on the console's control event instead of signals.
#pragma once

#include <span>

namespace keldrin {

// How a wait for input ended.
enum class InputWait { Ready, TimedOut, Interrupted, Woken, Failed };

// The interrupting signals and whether one of them has arrived.
struct InterruptWatch {
  std::span<const int> signals;
  bool (*requested)() = nullptr;
};

// Signals besides the interrupting ones that end a wait (as Woken) once
// their own handler has noted them; `noted` tells whether one has.
struct WakingSignals {
  std::span<const int> signals;
  bool (*noted)() = nullptr;
};

void watchInterrupts(InterruptWatch watch);

// True once an interrupting signal has arrived.
bool interruptNoted();

// Waits until the file descriptor has input (or its end) or an interrupting
// signal arrives; a negative timeout waits for ever. The signals stay
// blocked from the check of the flag until the wait itself lets them in, so
// a signal arriving just before the wait still ends it. Failed leaves errno.
// POSIX only.
InputWait waitForInput(int fd, int timeoutMs, WakingSignals waking = {});

}  // namespace keldrin
