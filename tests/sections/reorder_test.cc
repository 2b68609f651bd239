/*
 * Runs the editor's reorder on small built towns and compares the files it leaves with results
 * worked out by hand. Records inside the rectangle between the two boundary markers move to the
 * front of their section, and both the moved and the remaining records keep their old order among
 * themselves. Each map line pairs a record's old number with its new one, so the scenery bytes and
 * the map check the same permutation from two sides.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/sections/operation_fixtures.h"

namespace scenery::testing {
namespace {

// Five roads, the second and fourth inside the rectangle from (100, 100)
// to (200, 200), with fractions that must survive both passes.
const Record kRoads[] = {
    plainRecord(SectionKind::Roads, at(50, 50)),
    plainRecord(SectionKind::Roads, {150 * kUnit + 0x1111, 150 * kUnit - 0x2222}),
    plainRecord(SectionKind::Roads, at(250, 250)),
    plainRecord(SectionKind::Roads, {180 * kUnit - 0x3333, 120 * kUnit + 0x4444}),
    plainRecord(SectionKind::Roads, at(300, 300)),
};
// The first of three radio towers is ordinary; the windsock inside is an
// ordinary object too, since Reorder has no key point.
const Record kRadioTower = object(0x20, at(300, 300));
const Record kWindsockInside = object(0x22, at(150, 150));
// This has the same kind as kRadioTower. The later of the two acts as the marker, so this record
// goes when markers are not saved, while kRadioTower stays.
const Record kBoundary1 = object(0x20, at(100, 100));
const Record kBuildingInside = object(4, at(120, 120));
const Record kBoundary2 = object(0x21, at(200, 200));

// A VOR is stored in whole units once it reaches the scenery file.
Record vor(int u, int v, RawCoordinate fraction) {
  // Only the u coordinate carries the fraction. The input towns pass one, and the expected files
  // pass 0 to show that it has been dropped.
  return navaid(kNavaidVor, {u * kUnit + fraction, v * kUnit});
}

// Every section mixes records inside and outside the rectangle, with an outside one first, so a
// reorder that did nothing would fail in each of them.
ByteVector reorderTown() {
  return SceneryBuilder()
      .centre(at(500, 500))
      .add(SectionKind::Navaids, {vor(300, 300, 0x7000), vor(150, 150, 0x0F00)})
      .add(SectionKind::Roads, {kRoads[0], kRoads[1], kRoads[2], kRoads[3], kRoads[4]})
      .add(SectionKind::Objects,
           {kRadioTower, kWindsockInside, kBoundary1, kBuildingInside, kBoundary2})
      .build();
}

// Both answers about the markers expect the same roads, navaids and map; only the Objects section
// differs.
TEST(Reorder, MovesTheGroupToTheTopOfEachSection) {
  static const struct {
    const char* name;
    const char* saveMarkers;
    std::vector<Record> objects;
  } kCases[] = {
      {"markers saved",
       "Y",
       {kWindsockInside, kBuildingInside, kRadioTower, kBoundary1, kBoundary2}},
      // The markers go; the ordinary radio tower stays.
      {"markers not saved", "N", {kWindsockInside, kBuildingInside, kRadioTower}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ByteVector before = reorderTown();
    EditorHarness editor;
    editor.put("TOWN.SC1", before);
    EditorOutcome outcome = editor.run({"TOWN"}, std::string("R") + c.saveMarkers + "\rY");
    ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    EXPECT_EQ(messageOf(outcome), "All done");
    SceneryBuilder expected;
    expected.centre(at(500, 500))
        .add(SectionKind::Navaids, {vor(150, 150, 0), vor(300, 300, 0)})
        .add(SectionKind::Roads, {kRoads[1], kRoads[3], kRoads[0], kRoads[2], kRoads[4]});
    // Objects are added last and one by one because their list depends on the case.
    for (const Record& record : c.objects) expected.add(SectionKind::Objects, record);
    EXPECT_TRUE(sameBytes(editor.get("TOWN.SC1"), expected.build()));
    EXPECT_EQ(editor.get("TOWN.BAK"), before);
    // Boundary markers get no number in the map. The building is the fourth object in the file but
    // appears as number 3, because the marker ahead of it is skipped, and it moves to 2. That is
    // why one map serves both cases.
    EXPECT_EQ(
        mapText(editor),
        expectedMap({
            {SectionKind::Navaids, {"[  1] ---> [  2]", "[  2] ---> [  1]"}},
            {SectionKind::Roads,
             {"[  1] ---> [  3]", "[  2] ---> [  1]", "[  3] ---> [  4]", "[  4] ---> [  2]",
              "[  5] ---> [  5]"}},
            {SectionKind::Objects, {"[  1] ---> [  3]", "[  2] ---> [  1]", "[  3] ---> [  2]"}},
        }));
    // The list is exact, so a temporary file left behind by the two passes would fail the test.
    EXPECT_EQ(editor.files(), (std::vector<std::string>{"TOWN.BAK", "TOWN.MAP", "TOWN.SC1"}));
  }
}

// The group's two records lie far apart, so the numbering has to hold across hundreds of records
// that stay behind.
TEST(Reorder, NumbersEveryRecordOfALongSection) {
  // 600 roads; the 2nd and the 550th lie in the group.
  constexpr int kCount = 600;
  // The record's number is its v coordinate, so no two roads are equal and any swap shows up in
  // the byte comparison. With u at 150 a road lies between the markers' 100 and 200; with 50 it
  // lies outside.
  auto roadAt = [](int number) {
    bool inside = number == 2 || number == 550;
    return plainRecord(SectionKind::Roads, at(inside ? 150 : 50, number), 23);
  };
  SceneryBuilder builder;
  for (int number = 1; number <= kCount; ++number) builder.add(SectionKind::Roads, roadAt(number));
  // The v range from 0 to 1000 covers all 600 roads, which leaves u alone to decide what is
  // inside.
  builder.add(SectionKind::Objects, {object(0x20, at(100, 0)), object(0x21, at(200, 1000))});
  EditorHarness editor;
  editor.put("TOWN.SC1", builder.build());
  EditorOutcome outcome = editor.run({"TOWN"}, "RY\rY");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;

  std::vector<std::string> lines;
  std::vector<ByteVector> roads = {roadAt(2).bytes(), roadAt(550).bytes()};
  // A record that stays moves down by the number of group records that came after it: 1 becomes 3,
  // 3 becomes 4 and 549 becomes 550, while 551 keeps its number.
  for (int number = 1; number <= kCount; ++number) {
    // The two moved records come first; the others follow in old order.
    int newNumber = number == 2     ? 1
                    : number == 550 ? 2
                    : number < 2    ? number + 2
                    : number < 550  ? number + 1
                                    : number;
    char line[40];
    std::snprintf(line, sizeof line, "[%3d] ---> [%3d]", number, newNumber);
    lines.push_back(line);
    if (number != 2 && number != 550) roads.push_back(roadAt(number).bytes());
  }
  // The Objects section holds nothing but the two markers, which are not numbered, so no map lines
  // are expected for it.
  EXPECT_EQ(mapText(editor), expectedMap({{SectionKind::Roads, lines}}));
  EXPECT_EQ(sectionRecords(editor.get("TOWN.SC1"), SectionKind::Roads), roads);
}

}  // namespace
}  // namespace scenery::testing
