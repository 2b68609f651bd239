#include <gtest/gtest.h>

#include "tests/sections/operation_fixtures.h"

namespace scenery::testing {
namespace {

// Boundary markers at the corners of the rectangle from (100, 100) to
// (200, 200), a building inside it, key point markers outside.
ByteVector markerTown() {
  return SceneryBuilder()
      .add(SectionKind::Objects,
           {object(0x20, at(100, 100)), object(0x22, at(300, 300)), object(4, at(120, 120)),
            object(0x21, at(200, 200)), object(0x23, at(400, 410))})
      .build();
}

TEST(SaveMarkers, NoLeavesOutTheMarkerRecordsOfEveryOperation) {
  static const struct {
    const char* name;
    const char* keys;
    std::vector<std::uint16_t> objectKinds;
    const char* objectsCount = "  5";
  } kCases[] = {
      {"Move", "MN\r", {4}},
      {"Move All", "AN\rN", {4}},
      // The key point markers are ordinary objects.
      {"Delete", "DN\rN", {0x22, 0x23}},
      // The earlier key point marker is ordinary; the building is copied.
      {"Copy", "CGROUP\nN\r", {0x22, 4}},
      {"Cut", "TGROUP\nN\rN", {0x22}},
      // The boundary markers and the earlier key point are ordinary.
      {"Paste", "PGROUP\nN\rN", {0x20, 0x22, 4, 0x21}},
      // Both key point markers are ordinary; the building goes to the top.
      // The count shown is the second pass's, over the intermediate file.
      {"Reorder", "RN\rN", {4, 0x22, 0x23}, "  3"},
      {"Move with markers saved", "MY\r", {0x20, 0x22, 4, 0x21, 0x23}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    editor.put("TOWN.SC1", markerTown());
    editor.put("GROUP.CUT", cutFile(at(0, 0)).build());
    EditorOutcome outcome = editor.run({"TOWN"}, c.keys);
    ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    EXPECT_EQ(objectKinds(editor.get("TOWN.SC1")), c.objectKinds);
    // Markers are counted all the same: two radio towers, two windsocks.
    EXPECT_EQ(screenAt(outcome, 11, 1, 3), c.objectsCount);
    EXPECT_EQ(screenAt(outcome, 12, 49, 3), "  2");
    EXPECT_EQ(screenAt(outcome, 13, 49, 3), "  2");
    EXPECT_EQ(screenAt(outcome, 10, 20, 3), "  1");
  }
}

TEST(SaveMarkers, ABoundaryMarkerOfADeselectedTypeIsStillAMarker) {
  // The first of three radio towers lies inside and is ordinary: with
  // type P deselected it stays. The two markers follow "Save Markers".
  const Record ordinary = object(0x20, at(150, 150));
  ByteVector before =
      SceneryBuilder()
          .add(SectionKind::Objects, {ordinary, object(0x21, at(100, 100)), object(4, at(120, 120)),
                                      object(0x20, at(200, 200))})
          .build();
  EditorHarness editor;
  editor.put("TOWN.SC1", before);
  EditorOutcome outcome = editor.run({"TOWN"}, "DNP\rN");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  EXPECT_EQ(editor.get("TOWN.SC1"), SceneryBuilder().add(SectionKind::Objects, ordinary).build());
}

}  // namespace
}  // namespace scenery::testing
