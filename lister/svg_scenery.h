// SCNLIST --svg: reads a scenery file, finds its group by the editor's own
// marker rules and writes its map (lister/svg_map.h) to standard output.
#pragma once

#include <cstdio>

namespace lister {

// Writes the map of the scenery file `fileName` to `out`; messages go to
// `err`. Returns the exit status: 1 when the file cannot be opened, or when
// it is damaged (the map then shows what could be read), else 0. Writes to
// `out` are left for the caller to check, as for the listing.
int mapScenery(const char* fileName, std::FILE* out, std::FILE* err);

}  // namespace lister
