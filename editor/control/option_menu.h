// The option menu: the operation key and, for the operations that have one,
// the CUT file's name and its opening.
#pragma once

#include <string>

#include "editor/control/run_context.h"
#include "editor/screens/terminal.h"

namespace keldrin {

// Sets the operation (Reorder becomes Cut with the reorder flag) and opens
// the CUT file where the operation has one. Ends the run on <ESC>, the end
// of input and a failed open.
void chooseOption(RunContext& run);

// What follows the choice of an operation, on the menu or on the command
// line: the CUT file named `cutName` (Copy, Cut, Paste: ".CUT" added) or a
// Reorder's temporary cut file, opened.
void startOperation(RunContext& run, OperationCode operation, const std::string& cutName);
bool hasCutFile(OperationCode operation);

// The operation of an option key (upper case), or None for any other key.
OperationCode operationOfKey(int key);

// Reads one key (with or without echo), upper-cased; <ESC>, the end of
// input or an interrupt abandons the run, at the menu and at every Y/N
// question alike.
int readAnswerKey(Terminal& screen, bool echo);

// Ends the run when a typed file name holds a control character.
void refuseControlCharacters(const std::string& typed);

}  // namespace keldrin
