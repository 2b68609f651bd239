// The pass that copies the nine sections of the source to the destination
// under the chosen operation: each record kept, moved, deleted, copied or
// cut to the CUT file, or preceded by the CUT file's pasted records; the
// records numbered for the MAP report, the progress shown, and every new
// section offset stored in the headers.
#pragma once

#include "editor/core/pass.h"
#include "editor/core/plan.h"
#include "scenery/layout.h"

namespace keldrin {

// The outputs' placeholder headers and descriptions: the destination's
// description is the source's, read into the record buffer.
void writeHeads(const RunPlan& plan, Pass& pass);
// All nine sections in file order; the new offsets go into the
// workingHeader and, under Copy and Cut, the cutHeader.
void runSectionPass(const RunPlan& plan, Pass& pass, PassProgress& progress);

}  // namespace keldrin
