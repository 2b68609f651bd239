// A diff in words: the two names, the header fields that differ, one line
// per section with its counts, one line per record that is not unchanged,
// and a closing line that sums it up.
#pragma once

#include <string>

#include "diff/matching.h"

namespace diff {

// Appends the report to `out`.
void appendDiffText(const DiffSide& old, const DiffSide& now, const SceneryDiff& diff,
                    std::string& out);

}  // namespace diff
