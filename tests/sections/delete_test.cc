/*
 * Runs the editor's Delete operation on a small town file and compares the result byte for byte
 * with a town built without the records that should go. deleteTown builds both the input and each
 * expected output, so the two differ only in the records a case names. Each case pairs the keys
 * typed at the selection step with a mask of removed records. The old bytes must end up in
 * TOWN.BAK.
 */
#include <gtest/gtest.h>

#include "tests/sections/operation_fixtures.h"

namespace scenery::testing {
namespace {

// The records of the Delete fixture that may go, one bit each.
enum Removed : unsigned {
  kNdbInside = 1 << 0,
  kSeeNavaidInside = 1 << 1,
  kGateInside = 1 << 2,
  kSeeGateInside = 1 << 3,
  kWindsockInside = 1 << 4,
  kBuildingInside = 1 << 5,
};

// The group lies in the rectangle from (100, 100) to (200, 200), between
// the boundary markers; no key point marker is needed, and the windsocks
// are ordinary objects.
ByteVector deleteTown(unsigned removed) {
  SceneryBuilder builder;
  auto add = [&](unsigned id, SectionKind section, const Record& record) {
    // An id of 0 shares no bit with any mask, so those records are in every town. With removed =
    // kNdbInside | kGateInside (1 | 4 = 5), kSeeNavaidInside (2) gives 5 & 2 = 0 and its record is
    // added.
    if (!(removed & id)) builder.add(section, record);
  };
  add(kNdbInside, SectionKind::Navaids, navaid(kNavaidNdb, at(150, 150)));
  add(kSeeNavaidInside, SectionKind::Navaids, navaid(kNavaidSeeObject, at(160, 160)));
  add(0, SectionKind::Navaids, navaid(kNavaidNdb, at(300, 300)));
  add(kGateInside, SectionKind::TimingGates, timingGate(at(120, 120)));
  add(kSeeGateInside, SectionKind::TimingGates, timingSeeObject(at(130, 130), 40));
  // Its v of 120 is within the rectangle's range but its u of 250 is not: one coordinate inside
  // must not be enough.
  add(0, SectionKind::TimingGates, timingGate(at(250, 120)));
  add(0, SectionKind::Objects, object(0x20, at(100, 100)));
  add(kWindsockInside, SectionKind::Objects, object(0x22, at(150, 150)));
  add(kBuildingInside, SectionKind::Objects, object(4, at(120, 180)));
  add(0, SectionKind::Objects, object(0x23, at(300, 300)));
  add(0, SectionKind::Objects, object(0x21, at(200, 200)));
  return builder.build();
}

TEST(Delete, RemovesTheSelectedRecordsOfTheGroup) {
  static const struct {
    const char* name;
    const char* selectionKeys;
    unsigned removed;
  } kCases[] = {
      {"everything selected", "",
       kNdbInside | kSeeNavaidInside | kGateInside | kSeeGateInside | kWindsockInside |
           kBuildingInside},
      {"SEE Objects deselected", "0", kNdbInside | kGateInside | kWindsockInside | kBuildingInside},
      {"SEE Objects toggled twice", "00",
       kNdbInside | kSeeNavaidInside | kGateInside | kSeeGateInside | kWindsockInside |
           kBuildingInside},
      {"type Q deselected", "Q",
       kNdbInside | kSeeNavaidInside | kGateInside | kSeeGateInside | kBuildingInside},
      {"Navaids and Timing Gates deselected", "89", kWindsockInside | kBuildingInside},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ByteVector before = deleteTown(0);
    EditorHarness editor;
    editor.put("TOWN.SC1", before);
    // The carriage return ends the selection keys, and the N declines the MAP file, so none is
    // listed below.
    EditorOutcome outcome = editor.run({"TOWN"}, std::string("DY") + c.selectionKeys + "\rN");
    ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    EXPECT_TRUE(sameBytes(editor.get("TOWN.SC1"), deleteTown(c.removed)));
    EXPECT_EQ(editor.get("TOWN.BAK"), before);
    EXPECT_EQ(editor.files(), (std::vector<std::string>{"TOWN.BAK", "TOWN.SC1"}));
  }
}

}  // namespace
}  // namespace scenery::testing
