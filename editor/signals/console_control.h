// The console's control events on Windows, the counterpart of the signals
// that interrupt a run on POSIX: Ctrl-C, Ctrl-Break, and the console window
// closed (or the user logging off, the system shutting down). One handler,
// installed once, notes the first of them and sets an event that a wait for
// a key waits on as well, so that the wait gives way at once. The run then
// ends as after <ESC>, with nothing written, and the program ends as
// Windows ends a program on Ctrl-C (STATUS_CONTROL_C_EXIT).
//
// The handler runs on a thread of its own. For Ctrl-C and Ctrl-Break it
// returns at once and the program goes on to its cleanup. For a closed
// window the system ends the process as soon as the handler returns, so the
// handler does not return: it waits while the run cleans up, and the
// program ends itself (or, after the few seconds the system allows, is
// ended).
#pragma once

namespace keldrin {

// Which control event came first.
enum class ConsoleControl { kNone, kInterrupt, kBreak, kClose };

// Installs the handler; false when the system refused it. Only the first
// call installs it.
bool catchConsoleControls();
// The first control event noted; kNone before any came.
ConsoleControl consoleControlNoted();
// A manual-reset event object (a HANDLE), set once a control event is
// noted; for WaitForMultipleObjects beside the console's input.
void* consoleControlEvent();

}  // namespace keldrin
