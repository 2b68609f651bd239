#include "editor/location/marker_scan.h"

#include <gtest/gtest.h>

#include "tests/sections/operation_fixtures.h"

namespace scenery::testing {
namespace {

// Which markers a fixture's Objects section holds.
struct Markers {
  bool boundary1;
  bool boundary2;
  bool keyPoint1;
  bool keyPoint2;
};

// A town whose Objects section holds a building and the chosen markers:
// boundary markers at (100, 100) and (200, 200), key point markers at
// (150, 150) and (170, 190).
ByteVector town(Markers markers) {
  SceneryBuilder builder;
  builder.description("TOWN").add(SectionKind::Roads,
                                  plainRecord(SectionKind::Roads, at(120, 120)));
  builder.add(SectionKind::Objects, object(4, at(130, 140)));
  if (markers.boundary1) builder.add(SectionKind::Objects, object(0x20, at(100, 100)));
  if (markers.keyPoint1) builder.add(SectionKind::Objects, object(0x22, at(150, 150)));
  if (markers.boundary2) builder.add(SectionKind::Objects, object(0x21, at(200, 200)));
  if (markers.keyPoint2) builder.add(SectionKind::Objects, object(0x23, at(170, 190)));
  return builder.build();
}

// An empty group, for the operations that paste.
const ByteVector kEmptyCut = cutFile(at(0, 0)).build();

TEST(MarkerScan, MissingMarkersEndTheRunAndLeaveNothingBehind) {
  static const struct {
    const char* name;
    const char* keys;
    Markers markers;
    const char* message;
  } kCases[] = {
      {"Move without markers",
       "MY\r",
       {false, false, false, false},
       "Could not locate boundary markers"},
      {"Move with one boundary marker",
       "MY\r",
       {true, false, true, true},
       "Could not locate boundary markers"},
      {"Move with one key point marker",
       "MY\r",
       {true, true, false, true},
       "Could not locate key point markers"},
      {"Delete with one boundary marker",
       "DY\r",
       {false, true, true, true},
       "Could not locate boundary markers"},
      {"Copy without markers",
       "CGROUP\nY\r",
       {false, false, false, false},
       "Could not locate boundary markers"},
      {"Copy without key point marker",
       "CGROUP\nY\r",
       {true, true, false, false},
       "Could not locate key point marker"},
      {"Cut without key point marker",
       "TGROUP\nY\r",
       {true, true, false, false},
       "Could not locate key point marker"},
      {"Paste without key point marker",
       "PGROUP\nY\r",
       {true, true, false, false},
       "Could not locate key point marker"},
      {"Move All with one key point marker",
       "AY\r",
       {true, true, true, false},
       "Could not locate key point markers"},
      {"Reorder with one boundary marker",
       "RY\r",
       {true, false, true, true},
       "Could not locate boundary markers"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    ByteVector before = town(c.markers);
    editor.put("TOWN.SC1", before);
    bool paste = c.keys[0] == 'P';
    if (paste) editor.put("GROUP.CUT", kEmptyCut);
    EditorOutcome outcome = editor.run({"TOWN"}, c.keys);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(messageOf(outcome), c.message);
    EXPECT_EQ(outcome.errorOutput, "");
    EXPECT_EQ(editor.get("TOWN.SC1"), before);
    if (paste) {
      EXPECT_EQ(editor.files(), (std::vector<std::string>{"GROUP.CUT", "TOWN.SC1"}));
      EXPECT_EQ(editor.get("GROUP.CUT"), kEmptyCut);
    } else {
      EXPECT_EQ(editor.files(), std::vector<std::string>{"TOWN.SC1"});
    }
  }
}

TEST(MarkerScan, EachOperationNeedsOnlyItsOwnMarkers) {
  static const struct {
    const char* name;
    const char* keys;
    Markers markers;
  } kCases[] = {
      {"Delete without key point markers", "DY\rN", {true, true, false, false}},
      {"Copy with a single key point marker", "CGROUP\nY\r", {true, true, true, false}},
      {"Cut with a single key point marker", "TGROUP\nY\rN", {true, true, false, true}},
      {"Paste without boundary markers", "PGROUP\nY\rN", {false, false, true, false}},
      {"Move All without boundary markers", "AY\rN", {false, false, true, true}},
      {"Reorder without key point markers", "RY\rN", {true, true, false, false}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    editor.put("TOWN.SC1", town(c.markers));
    editor.put("GROUP.CUT", kEmptyCut);
    EditorOutcome outcome = editor.run({"TOWN"}, c.keys);
    EXPECT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    EXPECT_EQ(messageOf(outcome), "All done");
  }
}

TEST(MarkerScan, TheLastTwoBoundaryMarkersSpanTheRectangle) {
  // Radio towers M1 (150, 150), M2 (100, 100), M3 (200, 200) in file order.
  // The road at (180, 120) lies only in the rectangle of M2 and M3. M1, the
  // first of three, is an ordinary object inside it: deleted with the
  // group, although markers are saved.
  const Record m2 = object(0x21, at(100, 100));
  const Record m3 = object(0x20, at(200, 200));
  const Record outside = plainRecord(SectionKind::Roads, at(50, 50));
  ByteVector before =
      SceneryBuilder()
          .add(SectionKind::Roads, {outside, plainRecord(SectionKind::Roads, at(180, 120)),
                                    plainRecord(SectionKind::Roads, at(120, 140))})
          .add(SectionKind::Objects, {object(0x20, at(150, 150)), m2, m3})
          .build();
  EditorHarness editor;
  editor.put("TOWN.SC1", before);
  EditorOutcome outcome = editor.run({"TOWN"}, "DY\rN");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  EXPECT_EQ(editor.get("TOWN.SC1"), SceneryBuilder()
                                        .add(SectionKind::Roads, outside)
                                        .add(SectionKind::Objects, {m2, m3})
                                        .build());
}

TEST(MarkerScan, AMarkerWhoseKindByteIsZeroIsStillAMarker) {
  auto marker = [](std::uint16_t kind, Location location) {
    return object(kind, location).kind(0);
  };
  auto townWith = [&](Location building, bool withMarkers) {
    SceneryBuilder builder;
    builder.add(SectionKind::Objects, object(4, building));
    if (withMarkers)
      builder.add(SectionKind::Objects, {marker(0x20, at(100, 100)), marker(0x22, at(150, 150)),
                                         marker(0x21, at(200, 200)), marker(0x23, at(160, 170))});
    return builder.build();
  };
  EditorHarness editor;
  editor.put("TOWN.SC1", townWith(at(120, 130), true));
  // Markers not saved: all four are left out, and the building is moved.
  EditorOutcome outcome = editor.run({"TOWN"}, "MN\r");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  EXPECT_EQ(editor.get("TOWN.SC1"), townWith(at(130, 150), false));
}

TEST(MarkerScan, BoundaryMarkersAcrossTheWrapSpanAlmostAllOfU) {
  // Raw u -1073741827 is working u just above 0, one raw step lower is just
  // below 65536: compared as working coordinates they span nearly every u.
  constexpr RawCoordinate kJustAboveZero = -1073741827;
  constexpr RawCoordinate kJustBelowTop = -1073741828;
  auto townWith = [&](bool withGroup) {
    SceneryBuilder builder;
    if (withGroup)
      builder.add(SectionKind::Roads, {plainRecord(SectionKind::Roads, at(0, 150)),
                                       plainRecord(SectionKind::Roads, at(-16000, 120)),
                                       plainRecord(SectionKind::Roads, at(30000, 199))});
    builder.add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(0, 250)));
    builder.add(SectionKind::Objects, {object(0x20, {kJustAboveZero, 100 * kUnit}),
                                       object(0x20, {kJustBelowTop, 200 * kUnit})});
    return builder.build();
  };
  EditorHarness editor;
  editor.put("TOWN.SC1", townWith(true));
  EditorOutcome outcome = editor.run({"TOWN"}, "DY\rN");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  EXPECT_EQ(editor.get("TOWN.SC1"), townWith(false));
}

TEST(MarkerScan, MarkerRecordsAreKnownByTheirFirst31Bytes) {
  // Two earlier radio towers, ordinary by the scan: one equals the last
  // boundary marker in its first 31 bytes and is a marker record too; the
  // other differs from it in byte 30 alone (the top byte of u) and is not.
  // Type P deselected keeps the ordinary one; markers are not saved.
  const Record lastTower = object(0x21, at(200, 200), 40).byteAt(35, 0x55);
  const Record sameFirst31 = object(0x21, at(200, 200), 40).byteAt(35, 0xAA);
  const Record otherByte30 = object(0x21, at(456, 200), 40).byteAt(35, 0x55).coarse(200, 200);
  ASSERT_EQ(ByteVector(otherByte30.bytes().begin(), otherByte30.bytes().begin() + 30),
            ByteVector(lastTower.bytes().begin(), lastTower.bytes().begin() + 30));
  EditorHarness editor;
  editor.put("TOWN.SC1", SceneryBuilder()
                             .add(SectionKind::Objects,
                                  {sameFirst31, otherByte30, object(0x20, at(100, 100)), lastTower})
                             .build());
  EditorOutcome outcome = editor.run({"TOWN"}, "DNP\rN");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  EXPECT_EQ(editor.get("TOWN.SC1"),
            SceneryBuilder().add(SectionKind::Objects, otherByte30).build());
}

TEST(MarkerScan, AShortMarkerReadsZeroBeyondItsEnd) {
  // The later key point marker ends before its u: its u is 0 wherever it
  // is read, although the record before it has been moved in between.
  const Record shortKeyPoint =
      Record(27).le16At(kObjectKindAt, 0x23).le32At(19, 160 * kUnit).coarse(0, 160);
  auto townWith = [&](Location building, bool withMarkers) {
    SceneryBuilder builder;
    if (withMarkers) builder.add(SectionKind::Objects, object(0x22, at(10, 150)));
    builder.add(SectionKind::Objects, object(4, building));
    if (withMarkers)
      builder.add(SectionKind::Objects,
                  {shortKeyPoint, object(0x20, at(100, 100)), object(0x21, at(200, 200))});
    return builder.build();
  };
  EditorHarness editor;
  editor.put("TOWN.SC1", townWith(at(120, 130), true));
  EditorOutcome outcome = editor.run({"TOWN"}, "MN\r");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  // Moved from (10, 150) to (0, 160); every marker left out.
  EXPECT_EQ(editor.get("TOWN.SC1"), townWith(at(110, 140), false));
}

}  // namespace
}  // namespace scenery::testing
