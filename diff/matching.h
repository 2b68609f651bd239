// What changed between two sceneries: the header fields that differ and,
// section by section, how the records of the old file meet those of the
// new one. Records are matched in this order:
//   1. unchanged: the same bytes, as a longest common subsequence of the
//      two lists;
//   2. reordered: the same bytes found elsewhere in the section;
//   3. moved: the same bytes apart from the Location fields and the coarse
//      words, first between the same unchanged neighbours, then anywhere
//      in the section (a record both reordered and moved);
//   4. removed (only in the old file) and added (only in the new one).
// Records are named by the numbers the listing gives them, from 1 in each
// section of each file. Nothing is printed here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "diff/compared_scenery.h"
#include "scenery/byte_order.h"
#include "scenery/layout.h"

namespace diff {

// A file looked at, with the bytes its records lie in.
struct DiffSide {
  const ComparedScenery& scenery;
  scenery::Bytes file;
};

enum class HeaderField : std::uint8_t { Description, Centre, Boundary };

// The same record in both files, by its numbers there.
struct RecordPair {
  int oldNumber;
  int newNumber;
};

struct MovedRecord {
  int oldNumber;
  int newNumber;
  // The shift in working units: new place less old place.
  double du;
  double dv;
};

struct SectionDiff {
  scenery::SectionKind section;
  std::size_t oldCount = 0;
  std::size_t newCount = 0;
  std::size_t unchanged = 0;
  std::vector<RecordPair> reordered;  // by old number
  std::vector<MovedRecord> moved;     // by old number
  std::vector<int> removed;           // old numbers, in order
  std::vector<int> added;             // new numbers, in order

  bool same() const { return unchanged == oldCount && unchanged == newCount; }
};

struct SceneryDiff {
  std::vector<HeaderField> header;  // the fields that differ, in this order
  std::array<SectionDiff, scenery::kSectionCount> sections;

  bool same() const;
};

// The name of a header field, as the JSON form has it: "description".
const char* headerFieldName(HeaderField field);

// Compares two sound files (no structural problem).
SceneryDiff diffSceneries(const DiffSide& old, const DiffSide& now);

// A record of a side by its section and listing number.
const ComparedRecord& recordOf(const ComparedScenery& scenery, scenery::SectionKind section,
                               int number);

}  // namespace diff
