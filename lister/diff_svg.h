// SCNLIST --diff --svg: the map of the newer file as --svg draws it, with
// what changed since the older one drawn over it: each moved record's old
// place faint and an arrow to its new place, removed records as crosses
// at their old places, added ones ringed; the reordered ones are counted
// in the title, with the header fields that differ.
#pragma once

#include <cstdio>

#include "diff/matching.h"
#include "lister/inspected_scenery.h"

namespace lister {

// Writes the picture; writes are left for the caller to check.
void writeDiffSvg(const InspectedScenery& old, const InspectedScenery& now,
                  const diff::SceneryDiff& diff, std::FILE* out, std::FILE* err);

}  // namespace lister
