// SCNLIST --svg: the map (lister/svg_map.h) of an inspected scenery, its
// group found by the editor's own marker rules as a Move would find it.
#pragma once

#include <cstdio>

#include "lister/inspected_scenery.h"
#include "lister/svg_map.h"

namespace lister {

// Writes the map of `scenery` to `out` and names each structural problem
// on `err`. Returns the exit status: 1 when the file has a problem (the
// map then shows what could be read), else 0. Writes to `out` are left
// for the caller to check, as for the listing.
// With `changes`, what changed since an older file is drawn over it.
int writeSvg(const InspectedScenery& scenery, std::FILE* out, std::FILE* err,
             const MapChanges* changes = nullptr);

// A record as the map draws it, an ordinary one outside any group.
MapRecord mapRecordOf(const InspectedRecord& record);

}  // namespace lister
