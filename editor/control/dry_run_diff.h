// What a dry run with --diff tells after its summary: the scenery file
// against what the run would write in its place, in the words of
// SCNLIST --diff, made from the scenery read and the new file read back
// from the dry run's memory, so nothing is written.
#pragma once

#include <string>

#include "editor/control/run_context.h"

namespace keldrin {

// The report of a run whose last pass is done and not committed. A failed
// read ends the run.
std::string dryRunDiff(RunContext& run);

}  // namespace keldrin
