// Shared pieces of the editor control tests: a small marked scenery, the
// message line a failure leaves, and injected write failures.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "builders/scenery_builder.h"

namespace scenery::testing {

// The group's markers: boundary markers at (100, 100) and (200, 200), key
// points at (150, 150) and (1150, 1150), so a Move shifts by (1000, 1000).
inline SceneryBuilder& addMarkers(SceneryBuilder& builder) {
  return builder.add(SectionKind::Objects,
                     {object(0x20, at(100, 100)), object(0x22, at(150, 150)),
                      object(0x21, at(200, 200)), object(0x23, at(1150, 1150))});
}

// A marked town: an NDB and a road, and besides the markers one building
// inside the group and one outside. Eight records in all.
inline ByteVector markedTown() {
  SceneryBuilder builder;
  builder.description("TOWN")
      .add(SectionKind::Navaids, navaid(kNavaidNdb, at(110, 110)))
      .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(120, 120)))
      .add(SectionKind::Objects, {object(4, at(130, 130)), object(6, at(300, 300))});
  return addMarkers(builder).build();
}

// A CUT file of one building, its reference point at the town's first key
// point.
inline ByteVector groupCut() {
  return SceneryBuilder()
      .centre(at(150, 150))
      .add(SectionKind::Objects, object(4, at(160, 160)))
      .build();
}

// Destination writes of a Move of markedTown(), counted from 0: the header,
// the description, then records and end bytes in file order, and last the
// final header.
inline constexpr std::size_t kMarkedTownFirstRecordWrite = 2;
inline constexpr std::size_t kMarkedTownRoadsEndByteWrite = 7;
inline constexpr std::size_t kMarkedTownFinalHeaderWrite = 2 + 8 + 9;

// Row 24 after a failure: a blank, then the text, the rest blank.
inline std::string failureLine(const std::string& text) {
  std::string line = " " + text;
  line.resize(80, ' ');
  return line;
}

}  // namespace scenery::testing
