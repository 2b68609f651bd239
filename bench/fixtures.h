// The sceneries the benchmark edits: a town of a chosen size whose records
// fill every section in the shares a real scenery has, about a quarter of
// each section inside the group marked by the boundary markers.
#pragma once

#include <cstddef>

#include "builders/scenery_builder.h"

namespace bench {

using scenery::testing::ByteVector;

// A scenery of close to `targetSize` bytes (at most the format's 65535):
// boundary markers at (100, 100) and (200, 200), key point markers at
// (150, 150) and (1150, 1150), the group's records strictly between the
// boundary markers.
// `compact`: lines and objects of the shortest lengths, so that more
// records fit (about 2,250 in 64 KB instead of 1,713).
ByteVector benchScenery(std::size_t targetSize, bool compact = false);

// How many records each section of a scenery holds, and how many of them
// lie in the group; markers included.
struct RecordCensus {
  std::size_t records[scenery::kSectionCount] = {};
  std::size_t inGroup[scenery::kSectionCount] = {};
};
RecordCensus censusOf(const ByteVector& scenery);

}  // namespace bench
