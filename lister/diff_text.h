// SCNLIST --diff in words: the two names, the header fields that differ,
// one line per section with its counts, one line per record that is not
// unchanged, and a closing line that sums it up.
#pragma once

#include <cstdio>

#include "lister/diff_matching.h"

namespace lister {

// Writes the report; writes are left for the caller to check, as for the
// listing.
void writeDiffText(const DiffSide& old, const DiffSide& now, const SceneryDiff& diff,
                   std::FILE* out);

}  // namespace lister
