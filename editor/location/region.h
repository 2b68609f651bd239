// The group's rectangle applied to single positions: the region test, the
// move by the key point difference, and the paste from a CUT file's
// reference point to the receiving file's key point. All of it on working
// coordinates, so it follows their wrap.
#pragma once

#include "editor/control/run_state.h"
#include "scenery/coordinates.h"

namespace keldrin {

// True when the Location lies in the group's rectangle, edges included;
// always true under Move All and Paste.
bool insideGroup(const Run& run, scenery::RawCoordinate u, scenery::RawCoordinate v);
// Moves the Location by the MoveDelta and sets the record buffer's coarse
// words to match.
void moveLocation(Run& run, scenery::RawCoordinate& u, scenery::RawCoordinate& v);
// Moves the record in the buffer: its body Location, or, for a coarse-only
// record, only its coarse words.
void moveRecord(Run& run, scenery::SectionKind section);
// Carries the CUT record in the buffer from the CUT file's reference point
// to the key point (not in a Reorder, whose records go back where they
// were), then writes it. A coarse-only record changes only its coarse words.
void pasteLocation(Run& run, scenery::SectionKind section);

}  // namespace keldrin
