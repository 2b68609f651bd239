/*
 * Checks Paste by whole editor runs, in two ways. The first test pastes a hand-made CUT file into
 * a town and compares the resulting file, backup, MAP text and on-screen counts with expected
 * ones. The second cuts a group out of a town and pastes it back, which must restore every raw
 * position, though not the order of records. Pasted records are shifted by the town's key point
 * minus the CUT file's reference point and go before the section's own.
 */
#include <gtest/gtest.h>

#include "tests/sections/operation_fixtures.h"

namespace scenery::testing {
namespace {

// A record whose body holds a pattern and whose coarse words are its
// position: a beacon or SEE object.
Record coarseOnly(Record record, Location location) {
  return record.coarseLocation(location);
}
Record beacon(std::uint8_t kind) {
  return Record(24).fillBody(0x41).byteAt(kNavaidKindAt, kind).byteAt(kMarkerTypeAt, 246);
}
Record polygon(int u, int v) {
  return Record(26).fillBody(7).bodyLocation(SectionKind::Polygons, at(u, v));
}

// A CUT file from elsewhere, its reference point at (100, 100). Pasted at
// the key point (500, 600), everything moves by (400, 500). Its sections are
// reached through its header only: its description holds anything, and
// junk lies before its Objects section.
ByteVector groupCut() {
  ByteVector cut =
      cutFile(at(100, 100))
          .add(SectionKind::Navaids, {navaid(kNavaidNdb, at(110, 120)),
                                      coarseOnly(beacon(kNavaidMarkerBeacon), at(105, 105)),
                                      coarseOnly(beacon(kNavaidSeeObject), at(106, 107))})
          .add(SectionKind::Polygons, {polygon(101, 101), polygon(102, 103)})
          .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(109, 109)))
          .add(SectionKind::TimingGates, coarseOnly(Record(40).fillBody(5), at(101, 102)))
          .add(SectionKind::Objects, {object(4, at(103, 104)), object(40, at(108, 108))})
          .build();
  for (std::size_t at = kHeaderSize; at < kStandardNavaidsOffset; ++at) setByteAt(cut, at, 0x01);
  const std::size_t entry = sectionLayout(SectionKind::Objects).entryAt;
  // The offset is read before the junk goes in, since it gives both the place of the insertion
  // and, plus the 4 junk bytes, the new header entry. A reader that ran straight on from the
  // section before would meet the junk instead of the objects.
  const std::size_t objects = getLe16(cut, entry);
  cut.insert(cut.begin() + static_cast<std::ptrdiff_t>(objects), {0x01, 0x02, 0x03, kEndByte});
  setLe16At(cut, entry, static_cast<std::uint16_t>(objects + 4));
  return cut;
}

// The receiving town: its radio tower and the earlier of its two key
// point markers are ordinary objects under Paste.
ByteVector receivingTown(bool pasted) {
  SceneryBuilder builder;
  // With pasted set, this is the expected result. Each position is the one in groupCut plus (400,
  // 500), so the NDB at (110, 120) appears at (510, 620). These records are added first because
  // the order of adding is the order expected in the file.
  if (pasted)
    builder.add(SectionKind::Navaids, {navaid(kNavaidNdb, at(510, 620)),
                                       coarseOnly(beacon(kNavaidMarkerBeacon), at(505, 605)),
                                       coarseOnly(beacon(kNavaidSeeObject), at(506, 607))});
  builder.add(SectionKind::Navaids, navaid(kNavaidNdb, at(700, 700)));
  if (pasted) builder.add(SectionKind::Polygons, {polygon(501, 601), polygon(502, 603)});
  builder.add(SectionKind::Polygons, {polygon(10, 10), polygon(20, 20), polygon(30, 30)});
  builder.add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(800, 800)));
  if (pasted)
    builder.add(SectionKind::TimingGates, coarseOnly(Record(40).fillBody(5), at(501, 602)));
  if (pasted) builder.add(SectionKind::Objects, object(4, at(503, 604)));
  builder.add(SectionKind::Objects, {object(0x20, at(0, 0)), object(0x23, at(300, 300)),
                                     object(0x22, at(500, 600)), object(4, at(900, 900))});
  return builder.build();
}

TEST(Paste, PutsTheCutRecordsOnTheKeyPointBeforeTheSectionsOwn) {
  EditorHarness editor;
  ByteVector before = receivingTown(false);
  editor.put("TOWN.SC1", before);
  editor.put("GROUP.CUT", groupCut());
  // Roads (key 1) and type T deselected: the CUT file's road and tree stay
  // out; the tree is still counted.
  EditorOutcome outcome = editor.run({"TOWN"}, "PGROUP\nY1T\rY");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  EXPECT_TRUE(sameBytes(editor.get("TOWN.SC1"), receivingTown(true)));
  EXPECT_EQ(editor.get("TOWN.BAK"), before);
  EXPECT_EQ(editor.get("GROUP.CUT"), groupCut());
  // The town has four objects but only three old numbers: the last key point marker, 0x22 at (500,
  // 600), gets no line, while the radio tower and the earlier marker do.
  EXPECT_EQ(mapText(editor),
            expectedMap({
                {SectionKind::Navaids,
                 {"[NEW] ---> [  1]", "[NEW] ---> [  2]", "[NEW] ---> [  3]", "[  1] ---> [  4]"}},
                {SectionKind::Polygons,
                 {"[NEW] ---> [  1]", "[NEW] ---> [  2]", "[  1] ---> [  3]", "[  2] ---> [  4]",
                  "[  3] ---> [  5]"}},
                {SectionKind::Roads, {"[  1] ---> [  1]"}},
                {SectionKind::TimingGates, {"[NEW] ---> [  1]"}},
                {SectionKind::Objects,
                 {"[NEW] ---> [  1]", "[  1] ---> [  2]", "[  2] ---> [  3]", "[  3] ---> [  4]"}},
            }));
  // Progress counts run from the pasted records into the section's own.
  static const struct {
    const char* name;
    int row;
    int column;
    const char* count;
  } kCounts[] = {
      {"Navaids", 16, 1, "  4"}, {"Polygons", 14, 1, "  5"},     {"Rivers", 10, 1, "   "},
      {"Roads", 9, 1, "  1"},    {"Timing Gates", 17, 1, "  1"}, {"Objects", 11, 1, "  6"},
      {"type B", 10, 20, "  2"}, {"type P", 12, 49, "  1"},      {"type Q", 13, 49, "  2"},
      {"type T", 16, 49, "  1"}, {"type A", 9, 20, "   "},
  };
  // Objects shows 6: two from the CUT file, the deselected tree included, and the town's four, key
  // point marker included. The types add up to the same, 2 + 1 + 2 + 1. Roads shows 1, so the
  // deselected CUT road is not counted.
  for (const auto& c : kCounts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(screenAt(outcome, c.row, c.column, 3), c.count);
  }
}

// Group records with fractions, on both sides of raw zero.
const Record kRoadInside = plainRecord(SectionKind::Roads, {-700001, 1300007});
// This lies exactly on a corner of the rectangle from (-50, -50) to (50, 50), so it shows that the
// edges belong to the group.
const Record kRoadOnEdge = plainRecord(SectionKind::Roads, {-50 * kUnit, 50 * kUnit});
const Record kLineInside = plainRecord(SectionKind::Lines, {-1, 1});
const Record kObjectInside = object(6, {123457, -98765});

// Without the group this is the town left by the cut, and groupFirst has no effect. With it,
// groupFirst false mixes the group among the other records as in the original, and true puts it at
// the front of its sections, where Paste leaves it.
ByteVector roundTripTown(bool groupFirst, bool withGroup) {
  SceneryBuilder builder;
  if (withGroup && groupFirst) builder.add(SectionKind::Roads, {kRoadInside, kRoadOnEdge});
  builder.add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(60, 0)));
  if (withGroup && !groupFirst) builder.add(SectionKind::Roads, kRoadInside);
  // Just one unit below the rectangle, so it must stay when the group is cut.
  builder.add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(0, -51)));
  if (withGroup && !groupFirst) builder.add(SectionKind::Roads, kRoadOnEdge);
  if (withGroup) builder.add(SectionKind::Lines, kLineInside);
  if (withGroup && groupFirst) builder.add(SectionKind::Objects, kObjectInside);
  builder.add(SectionKind::Objects, object(0x20, at(-50, -50)));
  if (withGroup && !groupFirst) builder.add(SectionKind::Objects, kObjectInside);
  // The same key point marker serves the cut and the paste, so the shift must come out as exactly
  // zero. Its fractions would expose any rounding of the reference point to whole units.
  builder.add(SectionKind::Objects,
              {object(0x22, {10 * kUnit + 0x1357, -0x2468}), object(0x21, at(50, 50))});
  return builder.build();
}

TEST(Paste, BackIntoItsOwnFileRestoresEveryRawPosition) {
  EditorHarness editor;
  editor.put("TOWN.SC1", roundTripTown(false, true));
  EditorOutcome cut = editor.run({"TOWN"}, "TGROUP\nY\rN");
  ASSERT_EQ(cut.status, 0) << cut.screen << cut.errorOutput;
  // The paste below starts from the file this run left, so going on after a wrong cut would prove
  // nothing.
  ASSERT_TRUE(sameBytes(editor.get("TOWN.SC1"), roundTripTown(false, false)));
  EditorOutcome paste = editor.run({"TOWN"}, "PGROUP\nY\rN");
  ASSERT_EQ(paste.status, 0) << paste.screen << paste.errorOutput;
  EXPECT_TRUE(sameBytes(editor.get("TOWN.SC1"), roundTripTown(true, true)));
  EXPECT_EQ(editor.files(), (std::vector<std::string>{"GROUP.CUT", "TOWN.BAK", "TOWN.SC1"}));
}

}  // namespace
}  // namespace scenery::testing
