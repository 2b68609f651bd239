// The markers of a group: radio towers at two opposite corners of the
// group's rectangle, windsocks at its key points. The scan keeps the last
// two of each sort, checks that the operation has what it needs and derives
// the rectangle and the move difference.
#pragma once

#include "editor/control/run_state.h"

namespace keldrin {

// Reads the source's Objects section and sets the MarkerSet, GroupExtent,
// MoveDelta and, for Copy and Cut, the cutHeader's reference point. Ends
// the run when markers the operation needs are missing.
void scanMarkers(Run& run);
// The requirements of the operation; part of scanMarkers.
void checkMarkers(Run& run);
// Empties the four slots; their bytes stay.
void emptyMarkerSlots(MarkerSet& markers);
// Whether the record in the buffer is one of the marker records.
bool isMarkerRecord(const Run& run);

}  // namespace keldrin
