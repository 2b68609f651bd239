// The report of --check: the file's structural problems with their
// offsets, then the group as the editor would find it, operation by
// operation, with the records each one would take.
#pragma once

#include <cstdio>

#include "lister/inspected_scenery.h"

namespace lister {

// Writes the report to `out`; returns 0 when the file has no structural
// problem, else 1.
int writeCheckReport(const InspectedScenery& scenery, std::FILE* out);

}  // namespace lister
