/*
 * Checks the byte layout that the rest of the program reads and writes: little-endian fields, the
 * header's centre, the positions in records, the names of kinds and the file that SceneryBuilder
 * lays out. Expected offsets are written as plain numbers, so a changed layout constant fails here
 * instead of agreeing with itself. The position test also writes a new place into a record and
 * looks at which bytes changed.
 */
#include "scenery/layout.h"

#include <gtest/gtest.h>

#include <array>

#include "builders/scenery_builder.h"

namespace scenery {
namespace {

using testing::ByteVector;
using testing::SceneryBuilder;

TEST(ByteOrder, FieldsAreLittleEndianAndBounded) {
  std::array<std::uint8_t, 6> buffer{};
  putLe16(buffer, 0, 0x1234);
  // -2 is stored as FE FF FF FF in bytes 2 to 5, the last four of the buffer.
  putLe32(buffer, 2, -2);
  EXPECT_EQ(buffer[0], 0x34);
  EXPECT_EQ(buffer[1], 0x12);
  EXPECT_EQ(buffer[2], 0xFE);
  EXPECT_EQ(buffer[5], 0xFF);
  EXPECT_EQ(getLe16(buffer, 0), 0x1234);
  EXPECT_EQ(getLe32(buffer, 2), -2);
  EXPECT_EQ(getByte(buffer, 5), 0xFF);
  EXPECT_THROW(getByte(buffer, 6), std::out_of_range);
  // The whole field has to fit: two bytes from 5 would need byte 6, though 5 itself is a good
  // index.
  EXPECT_THROW(getLe16(buffer, 5), std::out_of_range);
  EXPECT_THROW(putLe32(buffer, 3, 0), std::out_of_range);
  // A check written as offset + 4 <= size would wrap here to 3 and let the read through.
  EXPECT_THROW(getLe32(buffer, static_cast<std::size_t>(-1)), std::out_of_range);
}

TEST(Layout, CentreIsStoredVFirst) {
  SceneryHeader header;
  header.setCentre({0x11223344, 0x55667788});
  // The location is given as u, v, but v takes the lower offset, 26, and u follows at 30.
  EXPECT_EQ(getLe32(header.bytes, 26), 0x55667788);
  EXPECT_EQ(getLe32(header.bytes, 30), 0x11223344);
}

TEST(Layout, PositionsAndSeeObjectsBySection) {
  using testing::navaid;
  // Both parts have a fraction, so a coarse-only record reads back as 3 and -2 whole units and the
  // others as the exact value. The last two cases put 37 and 11 into byte 9 of other sections'
  // records: what a kind means depends on its section.
  Location at{3 * 65536 + 5, -2 * 65536 - 9};
  static const struct {
    const char* name;
    SectionKind section;
    ByteVector record;
    bool coarseOnly;
    bool seeObject;
  } kCases[] = {
      {"NDB", SectionKind::Navaids, navaid(kNavaidNdb, at).bytes(), false, false},
      {"outer marker", SectionKind::Navaids, navaid(kNavaidMarkerBeacon, at, 248).bytes(), true,
       false},
      {"SEE navaid", SectionKind::Navaids, navaid(kNavaidSeeObject, at).bytes(), true, true},
      {"VOR", SectionKind::Navaids, navaid(kNavaidVor, at).bytes(), false, false},
      {"timing gate", SectionKind::TimingGates, testing::timingGate(at).bytes(), false, false},
      {"timing SEE", SectionKind::TimingGates, testing::timingSeeObject(at).bytes(), true, true},
      {"kind 37 polygon", SectionKind::Polygons,
       testing::plainRecord(SectionKind::Polygons, at).byteAt(9, 37).bytes(), false, false},
      {"kind 11 object", SectionKind::Objects, testing::object(4, at).byteAt(9, 11).bytes(), false,
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isCoarseOnly(c.section, c.record), c.coarseOnly);
    Location expected = c.coarseOnly ? Location{3 * 65536, -2 * 65536} : at;
    EXPECT_EQ(recordLocation(c.section, c.record), expected);
    EXPECT_EQ(isSeeObjectRecord(c.section, c.record), c.seeObject);

    // A new position: the coarse words always, the body unless coarse-only.
    ByteVector moved = c.record;
    // The fractions again truncate toward zero, so the coarse words become -7 and 9.
    const Location to{-7 * 65536 - 3, 9 * 65536 + 1};
    setRecordLocation(c.section, moved, to);
    EXPECT_EQ(recordCoarseU(moved), -7);
    EXPECT_EQ(recordCoarseV(moved), 9);
    ByteVector body = moved;
    // With the old coarse words put back, a coarse-only record must equal the original byte for
    // byte, which shows that setRecordLocation touched nothing else in it.
    setRecordCoarse(body, recordCoarseU(c.record), recordCoarseV(c.record));
    if (c.coarseOnly) {
      EXPECT_EQ(body, c.record);
    } else {
      EXPECT_EQ(recordLocation(c.section, moved), to);
    }
  }
}

// Two neighbouring kinds share a type: 34 and 35 both give index 16, Q. Kinds outside 2 to 49 get
// the unknown text, not a null pointer. A kind can have a name and be a marker as well: 33, the
// radio tower, is 0x21, a boundary marker.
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
  // The 42 header bytes and 31 bytes of description come first. The empty Navaids section is just
  // its end byte, so Polygons starts at 74; its one record of 26 bytes and an end byte put Rivers
  // at 101.
  EXPECT_EQ(header.sectionOffset(SectionKind::Navaids), 73);
  EXPECT_EQ(header.sectionOffset(SectionKind::Polygons), 74);
  EXPECT_EQ(header.sectionOffset(SectionKind::Rivers), 74 + 26 + 1);
  EXPECT_EQ(header.endOffset(), file.size());
  EXPECT_EQ(file.back(), kEndByte);
}

}  // namespace
}  // namespace scenery
