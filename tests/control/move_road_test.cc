/*
 * Runs one Move from start to end and compares the new scenery file byte for byte with a town
 * built at the shifted positions.
 */
#include <gtest/gtest.h>

#include "tests/support/editor_harness.h"

namespace scenery::testing {
namespace {

TEST(EditorRun, MoveShiftsTheGroupAndKeepsTheOldFile) {
  // Builds the town before the Move and the one expected after it, so the two can differ in
  // nothing but the places of the building and the NDB.
  auto town = [](Location building, Location ndb) {
    return SceneryBuilder()
        .description("TOWN")
        .add(SectionKind::Navaids, navaid(kNavaidNdb, ndb))
        .add(SectionKind::Objects,
             {object(0x20, at(100, 100)), object(0x22, at(150, 150)), object(4, building),
              object(6, at(300, 300)), object(0x21, at(200, 200)), object(0x23, at(1150, 1150))})
        .build();
  };
  ByteVector before = town(at(120, 130), at(110, 110));
  EditorHarness editor;
  editor.put("TOWN.SC1", before);
  EditorOutcome outcome = editor.run({"TOWN"}, "MY\r");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  EXPECT_EQ(outcome.messageLine.substr(0, 8), "All done");
  // The key points give a shift of (1000, 1000), which takes (120, 130) to (1120, 1130).
  EXPECT_EQ(editor.get("TOWN.SC1"), town(at(1120, 1130), at(1110, 1110)));
  EXPECT_EQ(editor.get("TOWN.BAK"), before);
  EXPECT_EQ(editor.files(), (std::vector<std::string>{"TOWN.BAK", "TOWN.SC1"}));
}

}  // namespace
}  // namespace scenery::testing
