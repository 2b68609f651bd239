// The output of --json: one JSON document on one line per file, so that
// several files make JSON Lines. The manual page describes its members.
#pragma once

#include <cstdio>

#include "lister/inspected_scenery.h"
#include "lister/json_writer.h"

namespace lister {

// Writes the document and its line feed to `out`; returns 0 when the file
// has no structural problem, else 1.
int writeJson(const InspectedScenery& scenery, std::FILE* out);

// A Location as its raw values and as working coordinates:
// {"raw": {"u": .., "v": ..}, "working": {"u": .., "v": ..}}.
void writeLocation(JsonWriter& json, scenery::Location location);

}  // namespace lister
