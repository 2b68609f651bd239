#include <gtest/gtest.h>

#include "tests/sections/operation_fixtures.h"

namespace scenery::testing {
namespace {

// A beacon or SEE object whose body holds a pattern: only its coarse words
// are its position.
Record coarseNavaid(std::uint8_t kind, Location location) {
  return Record(24)
      .fillBody(0x31)
      .byteAt(kNavaidKindAt, kind)
      .byteAt(kMarkerTypeAt, 248)
      .coarseLocation(location);
}

// The group lies in the rectangle from (100, 100) to (200, 200); the last
// two key points, (150, 150) and (1150, 1160), move it by (1000, 1010). The
// first of three windsocks is an ordinary object of the group.
ByteVector moveTown(int du, int dv) {
  auto moved = [&](int u, int v) { return at(u + du, v + dv); };
  return SceneryBuilder()
      .description("TOWN")
      .add(SectionKind::Navaids,
           {coarseNavaid(kNavaidMarkerBeacon, moved(120, 120)),
            coarseNavaid(kNavaidSeeObject, at(130, 130)), navaid(kNavaidNdb, moved(140, 140)),
            navaid(kNavaidNdb, at(300, 300))})
      .add(SectionKind::Runways,
           Record(40).fillBody(8).bodyLocation(SectionKind::Runways, moved(200, 100)))
      .add(SectionKind::Mountains,
           Record(30).fillBody(3).bodyLocation(SectionKind::Mountains, moved(100, 200)))
      .add(SectionKind::TimingGates,
           {timingGate(moved(199, 101)), timingSeeObject(at(110, 110), 40)})
      .add(SectionKind::Objects,
           {object(0x23, moved(110, 190)), object(0x20, at(100, 100)), object(0x22, at(150, 150)),
            object(4, moved(120, 130)), object(6, at(201, 150)), object(0x21, at(200, 200)),
            object(0x23, at(1150, 1160))})
      .build();
}

TEST(Move, MovesTheGroupAndLeavesSeeObjectsAndMarkersInPlace) {
  ByteVector before = moveTown(0, 0);
  EditorHarness editor;
  editor.put("TOWN.SC1", before);
  EditorOutcome outcome = editor.run({"TOWN"}, "MY\r");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  EXPECT_EQ(messageOf(outcome), "All done");
  // The beacon keeps its body bytes: only its coarse words move.
  EXPECT_TRUE(sameBytes(editor.get("TOWN.SC1"), moveTown(1000, 1010)));
  EXPECT_EQ(editor.get("TOWN.BAK"), before);
  EXPECT_EQ(editor.files(), (std::vector<std::string>{"TOWN.BAK", "TOWN.SC1"}));
}

// Under Move All every selected record is in the group. Key points
// (150, 150) and (160, 170) move it by (10, 20); the lone radio tower is a
// boundary marker and stays.
ByteVector moveAllTown(int du, int dv, Location centre) {
  auto moved = [&](int u, int v) { return at(u + du, v + dv); };
  return SceneryBuilder()
      .centre(centre)
      .add(SectionKind::Navaids,
           {navaid(kNavaidNdb, moved(1000, 1000)), coarseNavaid(kNavaidSeeObject, at(1000, 1000)),
            coarseNavaid(kNavaidMarkerBeacon, moved(-3000, 7000))})
      .add(SectionKind::Rivers, plainRecord(SectionKind::Rivers, moved(-20, 30000)))
      .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(2000, 2000)))
      .add(SectionKind::TimingGates, {timingSeeObject(at(5, 5)), timingGate(moved(5, 5))})
      .add(SectionKind::Objects,
           {object(0x22, at(150, 150)), object(4, moved(-500, -600)), object(40, at(700, 800)),
            object(0x21, at(1, 1)), object(0x23, at(160, 170)), object(0, moved(1, 2))})
      .build();
}

TEST(MoveAll, MovesEverySelectedRecordAndTheCentreOnRequest) {
  static const struct {
    const char* name;
    const char* centreKey;
    Location centre;
  } kCases[] = {
      {"centre moved on Y", "Y", at(510, 620)},
      {"centre moved on y", "y", at(510, 620)},
      {"centre kept on N", "N", at(500, 600)},
      {"centre kept on ENTER", "\r", at(500, 600)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ByteVector before = moveAllTown(0, 0, at(500, 600));
    EditorHarness editor;
    editor.put("TOWN.SC1", before);
    // Roads (key 1) and type T, the tree, deselected.
    EditorOutcome outcome = editor.run({"TOWN"}, std::string("AY1T\r") + c.centreKey);
    ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    EXPECT_EQ(editor.get("TOWN.SC1"), moveAllTown(10, 20, c.centre));
    EXPECT_EQ(editor.get("TOWN.BAK"), before);
  }
}

}  // namespace
}  // namespace scenery::testing
