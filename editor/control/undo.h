// Undoing the last edit of a scenery file: the file and its backup change
// names in one step, so the scenery's name leads to a whole file at every
// instant and a second undo puts the edited file back.
#pragma once

#include <string>

#include "command_line/exit_status.h"
#include "files/file_system.h"

namespace keldrin {

struct UndoOutcome {
  int status = command_line::kExitSuccess;  // kExitFailure when refused or failed
  // One line: what was done (for standard output) or why not (for standard
  // error), without the program's name.
  std::string message;
  // After the exchange: what of it could not be finished (the folder not
  // synced), for standard error in place of the message; else empty.
  std::string warning;
};

// Exchanges the scenery file named `given` (".SC1" added as for an edit;
// a symbolic link followed to the file it leads to) with its backup, base
// name + ".BAK", while holding the scenery's lock as an edit does. Refused,
// with every file left as it was, when either is missing, not a regular
// file or not shaped like a scenery file, or when a run holds the lock.
UndoOutcome undoLastEdit(files::FileSystem& system, const std::string& given);

}  // namespace keldrin
