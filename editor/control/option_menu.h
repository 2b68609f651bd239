// The option menu: the operation key and, for the operations that have one,
// the CUT file's name and its opening.
#pragma once

#include "editor/control/run_context.h"
#include "editor/screens/terminal.h"

namespace keldrin {

// Sets the operation (Reorder becomes Cut with the reorder flag) and opens
// the CUT file where the operation has one. Ends the run on <ESC>, the end
// of input and a failed open.
void chooseOption(RunContext& run);

// The operation of an option key (upper case), or None for any other key.
OperationCode operationOfKey(int key);

// Reads one key (with or without echo), upper-cased; <ESC>, the end of
// input or an interrupt abandons the run, at the menu and at every Y/N
// question alike.
int readAnswerKey(Terminal& screen, bool echo);

}  // namespace keldrin
