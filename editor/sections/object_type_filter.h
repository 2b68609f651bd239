// Object types A to X of the Objects section: the filter by the selection
// and the counts shown on the selection screen while a pass runs. Both work
// on the Objects record in the record buffer.
#pragma once

#include "editor/control/run_state.h"

namespace keldrin {

// Whether the record's object type is selected; a record without an object
// type is never held back.
bool objectTypeSelected(const Run& run);
// Counts the record under its type and shows the count.
void countObjectType(Run& run);

}  // namespace keldrin
