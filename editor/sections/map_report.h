// The MAP report: a text file that tells, section by section, each record's
// old number and its new one, or that it was deleted or is new.
#pragma once

#include "editor/control/run_state.h"
#include "scenery/layout.h"

namespace keldrin {

// Asks "Create MAP file (Y/N)? " and opens the MAP file on Y; in the paste
// pass of a Reorder it asks nothing and clears mapOpen.
void openMapReport(Run& run);
// One line; old 0 is a new record, new 0 a deleted one.
void writeMapLine(Run& run, int oldNumber, int newNumber);
// The lines of a Reorder's section from its flags: the moved records take
// the first numbers, the others follow, each group in old order.
void writeReorderMap(Run& run, int count);
// The section's title and column heads. Not checked here: a failed write
// shows at the next line or when the file is finished.
void writeMapSectionHead(Run& run, scenery::SectionKind section);
// Flushes and closes the MAP file before the renames.
void finishMapReport(Run& run);

}  // namespace keldrin
