/*
 * Runs the editor's Copy and Cut from the typed keys to the files they leave, and compares the
 * files byte by byte. Builders make the source file and the expected results, and a harness holds
 * the files, runs the key script and returns status, screen and errors. One function builds both
 * the input and the expected source, with a flag for what the operation changes, so the two differ
 * in nothing else.
 */
#include <gtest/gtest.h>

#include "tests/sections/operation_fixtures.h"

namespace scenery::testing {
namespace {

// Header bytes the editor does not interpret: a CUT file carries them from
// its source.
SceneryBuilder& withOpaqueHeaderBytes(SceneryBuilder& builder) {
  // Each byte gets a value of its own, so a byte that is lost or lands in the wrong place is
  // noticed.
  builder.headerByte(2, 0x11).headerByte(3, 0x12).headerByte(6, 0x13).headerByte(7, 0x14);
  for (std::size_t at = 36; at < kHeaderSize; ++at)
    builder.headerByte(at, static_cast<std::uint8_t>(0x20 + at));
  builder.boundary(628);
  return builder;
}

// u is a raw coordinate and may carry a fraction; v is given in whole units.
Record vor(RawCoordinate u, int v) {
  return navaid(kNavaidVor, {u, v * kUnit});
}

// Both carry a fraction, which the scenery file drops and does not round: 300 * kUnit + 0x8001 is
// written back as 300 * kUnit. The cut file keeps the fraction.
constexpr RawCoordinate kVorInsideU = 150 * kUnit + 0x2345;
constexpr RawCoordinate kVorOutsideU = 300 * kUnit + 0x8001;

const Record kPolygonInside =
    Record(26).fillBody(9).bodyLocation(SectionKind::Polygons, at(120, 120));
// Byte 9 of this polygon reads like a VOR's kind, but the whole-unit rule
// is the Navaids section's only.
const Record kPolygonLikeAVor = Record(26)
                                    .fillBody(9)
                                    .byteAt(kNavaidKindAt, kNavaidVor)
                                    .bodyLocation(SectionKind::Polygons, at(300, 300));
// The earlier of two key point markers is an ordinary windsock, copied with
// the group; the later one (150, 160) is the reference point.
const Record kEarlierKeyPoint = object(0x22, at(120, 120));
const Record kBuildingInside = Record(35)
                                   .fillBody(2)
                                   .le16At(kObjectKindAt, 4)
                                   .bodyLocation(SectionKind::Objects, at(130, 140));

// The group lies in the rectangle from (100, 100) to (200, 200). A VOR is
// written to the scenery file with its u in whole units.
ByteVector copyTown(bool wholeUnitVors) {
  // With false this is the file given to the editor, with true the one expected back. The objects
  // 0x20 and 0x21 mark the two corners of the rectangle. The see-object navaid at (160, 160) lies
  // inside it and still is not copied, and neither are the corner markers nor the reference point.
  SceneryBuilder builder;
  withOpaqueHeaderBytes(builder)
      .description("TOWN")
      .centre(at(500, 500))
      .add(SectionKind::Navaids, {vor(wholeUnitVors ? 150 * kUnit : kVorInsideU, 150),
                                  navaid(kNavaidSeeObject, at(160, 160)),
                                  vor(wholeUnitVors ? 300 * kUnit : kVorOutsideU, 300)})
      .add(SectionKind::Polygons, {kPolygonInside, kPolygonLikeAVor})
      .add(SectionKind::Objects,
           {object(0x20, at(100, 100)), kEarlierKeyPoint, kBuildingInside, object(40, at(300, 300)),
            object(0x21, at(200, 200)), object(0x23, at(150, 160))});
  return builder.build();
}

TEST(Copy, WritesTheGroupAsReadToTheCutFile) {
  ByteVector before = copyTown(false);
  EditorHarness editor;
  editor.put("TOWN.SC1", before);
  // C picks Copy in the menu, and GROUP, ended by the line feed, becomes the file name GROUP.CUT.
  EditorOutcome outcome = editor.run({"TOWN"}, "CGROUP\nY\r");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  // Copy takes nothing out of the source but still writes it again, which is where the VORs lose
  // their fractions. The bytes as they were before are kept in TOWN.BAK.
  EXPECT_TRUE(sameBytes(editor.get("TOWN.SC1"), copyTown(true)));
  EXPECT_EQ(editor.get("TOWN.BAK"), before);
  SceneryBuilder cut = cutFile(at(150, 160));
  withOpaqueHeaderBytes(cut)
      .add(SectionKind::Navaids, vor(kVorInsideU, 150))
      .add(SectionKind::Polygons, kPolygonInside)
      .add(SectionKind::Objects, {kEarlierKeyPoint, kBuildingInside});
  EXPECT_TRUE(sameBytes(editor.get("GROUP.CUT"), cut.build()));
  // The complete list of files, so a temporary file left behind would fail the test.
  EXPECT_EQ(editor.files(), (std::vector<std::string>{"GROUP.CUT", "TOWN.BAK", "TOWN.SC1"}));
}

TEST(Copy, AnEmptyGroupGivesAComplete82ByteCutFile) {
  // A single key point marker is the reference point, with its fraction.
  const Location keyPoint = {10 * kUnit + 0x4321, -20 * kUnit - 0x0123};
  // The corners lie at 5000 and 5001, far from the road at (120, 120), so the group is empty. The
  // key point marker is outside the rectangle too and still gives the reference point.
  SceneryBuilder builder;
  withOpaqueHeaderBytes(builder)
      .centre(at(500, 500))
      .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(120, 120)))
      .add(SectionKind::Objects,
           {object(0x20, at(5000, 5000)), object(0x22, keyPoint), object(0x21, at(5001, 5001))});
  ByteVector before = builder.build();
  EditorHarness editor;
  editor.put("TOWN.SC1", before);
  EditorOutcome outcome = editor.run({"TOWN"}, "CGROUP\nY\r");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  // Without a VOR there is no fraction to drop, so the source comes back unchanged.
  EXPECT_EQ(editor.get("TOWN.SC1"), before);

  ByteVector cut = editor.get("GROUP.CUT");
  // 42 header bytes, 31 bytes of description and one end byte for each of the 9 empty sections
  // make 82.
  ASSERT_EQ(cut.size(), 82u);
  EXPECT_EQ(getLe16(cut, 0), 82);
  EXPECT_EQ(getLe16(cut, 4), 42);
  EXPECT_EQ(getLe16(cut, 8), 73);
  for (std::size_t i = 1; i < kSectionCount; ++i) {
    SCOPED_TRACE(i);
    // An empty section is just its end byte, so each section starts one byte after the one before
    // it. The end byte at 72 + i closes section i - 1.
    EXPECT_EQ(getLe16(cut, 8 + 2 * i), 73 + i);
    EXPECT_EQ(cut[72 + i], kEndByte);
  }
  EXPECT_EQ(cut[81], kEndByte);
  // The header holds v at 26, before u at 30.
  EXPECT_EQ(getLe32(cut, 30), keyPoint.u);
  EXPECT_EQ(getLe32(cut, 26), keyPoint.v);
  EXPECT_EQ(ByteVector(cut.begin() + 42, cut.begin() + 73), cutDescription());
  // Every other header byte is the source's.
  for (std::size_t at : {2u, 3u, 6u, 7u, 34u, 35u, 36u, 37u, 38u, 39u, 40u, 41u}) {
    SCOPED_TRACE(at);
    EXPECT_EQ(cut[at], before[at]);
  }
}

TEST(Copy, WritesTheStandardShapeFromASourceOfAnotherShape) {
  // Three bytes before the description and two after it: the description
  // lies at 45 and the Navaids section at 78.
  SceneryBuilder builder;
  builder.centre(at(500, 500))
      .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(150, 150)))
      .add(SectionKind::Objects,
           {object(0x20, at(100, 100)), object(0x22, at(120, 120)), object(0x21, at(200, 200))});
  const ByteVector standard = builder.build();
  ByteVector shifted = standard;
  // The later gap goes in first. Inserting at the header's end first would move the Navaids
  // section, and the standard offset would then point into the description.
  shifted.insert(shifted.begin() + kStandardNavaidsOffset, {0xEE, 0xEE});
  shifted.insert(shifted.begin() + kHeaderSize, {0xDD, 0xDD, 0xDD});
  setLe16At(shifted, kEndOffsetAt, static_cast<std::uint16_t>(shifted.size()));
  setLe16At(shifted, kDescriptionOffsetAt, 45);
  // Each section lies behind both gaps, so its offset grows by 3 + 2 = 5, while the description
  // moves by 3 only, from 42 to 45.
  for (const SectionLayout& layout : kSections)
    setLe16At(shifted, layout.entryAt,
              static_cast<std::uint16_t>(getLe16(standard, layout.entryAt) + 5));

  EditorHarness editor;
  editor.put("TOWN.SC1", shifted);
  EditorOutcome outcome = editor.run({"TOWN"}, "CGROUP\nY\r");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  // The gap bytes are gone from the source as well, since it is written again in the standard
  // shape.
  EXPECT_TRUE(sameBytes(editor.get("TOWN.SC1"), standard));
  EXPECT_TRUE(sameBytes(editor.get("GROUP.CUT"),
                        cutFile(at(120, 120))
                            .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(150, 150)))
                            .build()));
}

const Record kGateInside =
    Record(57).fillBody(4).bodyLocation(SectionKind::TimingGates, at(120, 120));

// The group lies in the rectangle from (100, 100) to (200, 200); the key
// point marker (150, 150) lies inside it.
ByteVector cutTown(bool withGroup) {
  // With true this is the source before the cut, with false the one expected after it. The
  // see-object timing record at (130, 130) is inside the rectangle but stays, the gate at (250,
  // 120) stays because it is outside, and the markers stay too.
  SceneryBuilder builder;
  builder.centre(at(500, 500));
  if (withGroup) builder.add(SectionKind::TimingGates, kGateInside);
  builder.add(SectionKind::TimingGates,
              {timingSeeObject(at(130, 130), 40), timingGate(at(250, 120))});
  builder.add(SectionKind::Objects, object(0x20, at(100, 100)));
  if (withGroup) builder.add(SectionKind::Objects, kBuildingInside);
  builder.add(SectionKind::Objects, {object(0x22, at(150, 150)), object(0x21, at(200, 200))});
  return builder.build();
}

TEST(Cut, MovesTheGroupToTheCutFileAndKeepsSeeObjects) {
  ByteVector before = cutTown(true);
  EditorHarness editor;
  editor.put("TOWN.SC1", before);
  // T picks Cut, and the script needs one more Y at its end than the one for Copy.
  EditorOutcome outcome = editor.run({"TOWN"}, "TGROUP\nY\rY");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  EXPECT_TRUE(sameBytes(editor.get("TOWN.SC1"), cutTown(false)));
  EXPECT_EQ(editor.get("TOWN.BAK"), before);
  EXPECT_TRUE(sameBytes(editor.get("GROUP.CUT"), cutFile(at(150, 150))
                                                     .add(SectionKind::TimingGates, kGateInside)
                                                     .add(SectionKind::Objects, kBuildingInside)
                                                     .build()));
  // The map gives old and new numbers, counted from 1 within each section. The first gate is
  // deleted, so the second and third move up by one. The building is the second object record but
  // has number 1, so the markers are not counted.
  EXPECT_EQ(mapText(editor), expectedMap({
                                 {SectionKind::TimingGates,
                                  {"[  1] ---> [DELETED]", "[  2] ---> [  1]", "[  3] ---> [  2]"}},
                                 {SectionKind::Objects, {"[  1] ---> [DELETED]"}},
                             }));
}

}  // namespace
}  // namespace scenery::testing
