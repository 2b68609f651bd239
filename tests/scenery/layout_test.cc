#include "scenery/layout.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/scenery_builder.h"

namespace scenery {
namespace {

using testing::ByteVector;
using testing::SceneryBuilder;

TEST(ByteOrder, FieldsAreLittleEndianAndBounded) {
  std::array<std::uint8_t, 6> buffer{};
  putLe16(buffer, 0, 0x1234);
  putLe32(buffer, 2, -2);
  EXPECT_EQ(buffer[0], 0x34);
  EXPECT_EQ(buffer[1], 0x12);
  EXPECT_EQ(buffer[2], 0xFE);
  EXPECT_EQ(buffer[5], 0xFF);
  EXPECT_EQ(getLe16(buffer, 0), 0x1234);
  EXPECT_EQ(getLe32(buffer, 2), -2);
  EXPECT_THROW(getLe16(buffer, 5), std::out_of_range);
  EXPECT_THROW(putLe32(buffer, 3, 0), std::out_of_range);
  EXPECT_THROW(getLe32(buffer, static_cast<std::size_t>(-1)), std::out_of_range);
}

TEST(Layout, CentreIsStoredVFirst) {
  SceneryHeader header;
  header.setCentre({0x11223344, 0x55667788});
  EXPECT_EQ(getLe32(header.bytes, 26), 0x55667788);
  EXPECT_EQ(getLe32(header.bytes, 30), 0x11223344);
}

TEST(Layout, CoarseOnlyRecordsBySection) {
  using testing::navaid;
  Location at{3 * 65536 + 5, -2 * 65536 - 9};
  static const struct {
    const char* name;
    SectionKind section;
    ByteVector record;
    bool coarseOnly;
  } kCases[] = {
      {"NDB", SectionKind::Navaids, navaid(kNavaidNdb, at).bytes(), false},
      {"outer marker", SectionKind::Navaids, navaid(kNavaidMarkerBeacon, at, 248).bytes(), true},
      {"SEE navaid", SectionKind::Navaids, navaid(kNavaidSeeObject, at).bytes(), true},
      {"VOR", SectionKind::Navaids, navaid(kNavaidVor, at).bytes(), false},
      {"timing gate", SectionKind::TimingGates, testing::timingGate(at).bytes(), false},
      {"timing SEE", SectionKind::TimingGates, testing::timingSeeObject(at).bytes(), true},
      {"kind 37 polygon", SectionKind::Polygons,
       testing::plainRecord(SectionKind::Polygons, at).byteAt(9, 37).bytes(), false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isCoarseOnly(c.section, c.record), c.coarseOnly);
    Location expected = c.coarseOnly ? Location{3 * 65536, -2 * 65536} : at;
    EXPECT_EQ(recordLocation(c.section, c.record), expected);
  }
}

TEST(Layout, NamesOfNavaidsAndObjects) {
  EXPECT_STREQ(navaidName(37, 250), "Middle Marker");
  EXPECT_STREQ(navaidName(37, 247), "**** Unknown Marker Type *****");
  EXPECT_STREQ(navaidName(6, 0), "**** Unknown Object Type ****");
  EXPECT_STREQ(objectKindName(2), "Rect. Building Flat Roof");
  EXPECT_STREQ(objectKindName(3), "Rect. Building Flat Roof");
  EXPECT_STREQ(objectKindName(49), "Thermal Generator");
  EXPECT_STREQ(objectKindName(33), "Radio Tower");
  EXPECT_STREQ(objectKindName(50), "****Unknown type****");
  EXPECT_STREQ(objectKindName(1), "****Unknown type****");
  EXPECT_EQ(objectTypeIndex(34), 16);
  EXPECT_EQ(objectTypeLetter(*objectTypeIndex(35)), 'Q');
  EXPECT_EQ(markerSort(0x21), MarkerSort::Boundary);
  EXPECT_EQ(markerSort(0x22), MarkerSort::KeyPoint);
  EXPECT_EQ(markerSort(0x24), MarkerSort::None);
}

TEST(SceneryBuilder, LaysOutTheStandardShape) {
  ByteVector file = SceneryBuilder()
                        .description("TEST")
                        .add(SectionKind::Polygons, testing::plainRecord(SectionKind::Polygons, {}))
                        .build();
  SceneryHeader header;
  std::copy_n(file.begin(), kHeaderSize, header.bytes.begin());
  EXPECT_EQ(header.descriptionOffset(), 42);
  EXPECT_EQ(header.sectionOffset(SectionKind::Navaids), 73);
  EXPECT_EQ(header.sectionOffset(SectionKind::Polygons), 74);
  EXPECT_EQ(header.sectionOffset(SectionKind::Rivers), 74 + 26 + 1);
  EXPECT_EQ(header.endOffset(), file.size());
  EXPECT_EQ(file.back(), kEndByte);
}

}  // namespace
}  // namespace scenery
