// What happens to the terminal the editor runs on besides keys: the user
// suspends the editor (Ctrl-Z, SIGTSTP), the shell continues it (SIGCONT),
// or the window gets a new size (SIGWINCH). The handlers only note the
// signal; the real terminal acts on the notes before each key read and at
// each flush: it gives the terminal back and stops, sets its mode again and
// redraws, or measures the window and redraws.
#pragma once

#include <span>

namespace keldrin {

enum class TerminalEvent { kSuspend, kContinued, kResized };

// Installs the handlers (with SA_RESTART: only the waits for a key end
// early). A signal that was ignored when the program started stays ignored.
void installTerminalEventHandlers();
// Puts back the actions found by installTerminalEventHandlers.
void removeTerminalEventHandlers();

// The signals above, for a wait that they should end.
std::span<const int> terminalEventSignals();
// True while any event is noted and not yet taken.
bool terminalEventNoted();
// True once if the event was noted since it was last taken.
bool takeTerminalEvent(TerminalEvent event);

// Stops the program as SIGTSTP's default action does; returns once it is
// continued (at once when job control does not stop it).
void stopUntilContinued();

}  // namespace keldrin
