// SCNLIST --diff --json: what changed as one JSON document on one line,
// its member names fixed for scripts:
//   {"old": NAME, "new": NAME,
//    "header": [{"field": "description"|"centre"|"boundary", "old": .., "new": ..}],
//    "sections": [{"section": NAME, "unchanged": COUNT,
//                  "reordered": [{"old": N, "new": N}],
//                  "moved": [{"old": N, "new": N, "du": X, "dv": Y}],
//                  "removed": [{"old": N}], "added": [{"new": N}]}, ...nine]}
// The header's values are as --json writes them: the description as a
// string, the centre as a Location, the boundary as the field's value.
#pragma once

#include <cstdio>

#include "diff/matching.h"

namespace lister {

// Writes the document and its line feed; writes are left for the caller
// to check.
void writeDiffJson(const diff::DiffSide& old, const diff::DiffSide& now,
                   const diff::SceneryDiff& diff, std::FILE* out);

}  // namespace lister
