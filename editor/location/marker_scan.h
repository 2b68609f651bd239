// The markers of a group: radio towers at two opposite corners of the
// group's rectangle, windsocks at its key points. The scan keeps the last
// two of each sort, checks that the operation has what it needs and derives
// the rectangle and the move difference.
#pragma once

#include "editor/core/group.h"
#include "editor/core/pass.h"
#include "editor/core/plan.h"

namespace keldrin {

// Reads the source's Objects section and sets the pass's MarkerSet and
// Group and, for Copy and Cut, the cutHeader's reference point. Ends the run
// when markers the operation needs are missing.
void findGroup(const RunPlan& plan, Pass& pass);
// The requirements of the operation on the markers found; part of findGroup.
void checkMarkers(const RunPlan& plan, MarkerSet& markers);

}  // namespace keldrin
