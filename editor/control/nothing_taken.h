// The word a run says when its group took nothing: an edit of a group that
// holds no record of the chosen sections and types still does what it
// does (a Move writes the file again, a Copy an empty CUT file), but that
// is seldom what was meant, as after a Move whose markers no longer frame
// the moved group.
#pragma once

#include <string>

#include "editor/control/run_context.h"
#include "editor/control/run_summary.h"

namespace keldrin {

// The sentence of every form of the run and of the lister's check.
extern const char* const kNothingTakenText;

// "TOWN.SC1: the group holds no record of the chosen sections and types"
// when `operation` (Move, Delete, Copy, Cut, Reorder: those that take a
// group) took no record; else empty.
std::string nothingTakenNotice(const RunContext& run, OperationCode operation,
                               const RecordCounts& counts);

}  // namespace keldrin
