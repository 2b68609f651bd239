// A scenery file as a diff compares it: its header and description, and
// every record with its section, offset, length, place and the name the
// listing gives its kind, numbered from 1 in each section as the listing
// numbers them; and every structural problem, since only a sound file is
// compared. Both programs build it the same way from a file's bytes, so
// that the editor's dry run and the lister tell a change in the same
// words.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scenery/byte_order.h"
#include "scenery/coordinates.h"
#include "scenery/layout.h"
#include "scenery/structure_check.h"

namespace diff {

struct ComparedRecord {
  scenery::SectionKind section;
  std::uint32_t offset;
  std::uint16_t length;
  // The position: the body fields, or the coarse words as raw values.
  scenery::Location location;
  bool coarseOnly;
  // The name the listing gives it: the navaid or object kind, or "".
  const char* name;

  const char* kindName() const { return name; }
};

struct ComparedSection {
  // The section's records: records[first] to records[first + count - 1].
  std::size_t first = 0;
  std::size_t count = 0;
};

struct ComparedScenery {
  std::string fileName;
  scenery::SceneryHeader header;
  // The description's bytes up to its zero byte or the end of the file.
  std::string description;
  std::array<ComparedSection, scenery::kSectionCount> sections{};
  std::vector<ComparedRecord> records;
  std::vector<scenery::Problem> problems;  // ordered by offset
};

// Looks at a file's bytes; the name is only carried along.
ComparedScenery compared(const std::string& fileName, scenery::Bytes file);

}  // namespace diff
