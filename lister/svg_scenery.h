// SCNLIST --svg: the map (lister/svg_map.h) of an inspected scenery, its
// group found by the editor's own marker rules as a Move would find it.
#pragma once

#include <cstdio>

#include "lister/inspected_scenery.h"

namespace lister {

// Writes the map of `scenery` to `out` and names each structural problem
// on `err`. Returns the exit status: 1 when the file has a problem (the
// map then shows what could be read), else 0. Writes to `out` are left
// for the caller to check, as for the listing.
int writeSvg(const InspectedScenery& scenery, std::FILE* out, std::FILE* err);

}  // namespace lister
