// Where the group is: the scan of the source's Objects section for the
// markers of the group (radio towers at two opposite corners of its
// rectangle, windsocks at its key points), the operation's requirements on
// them, and the rectangle and the move difference they give.
#pragma once

#include "editor/core/pass.h"
#include "editor/core/plan.h"

namespace keldrin {

// Reads the source's Objects section (or, for a group given as numbers,
// places the markers there) and sets the pass's MarkerSet and
// Group and, for Copy and Cut, the cutHeader's reference point. Ends the run
// when markers the operation needs are missing.
void findGroup(const RunPlan& plan, Pass& pass);

}  // namespace keldrin
