/*
 * Checks the MAP report, which pairs each record's old number with its new one, at three levels.
 * Whole editor runs check the numbering, the title and the key that asks for the file. One test
 * drives PassOutputs directly to see the lines that reach the disk, and the last compares the line
 * formatter with printf over a wide range of numbers. In both numbers 0 is a marker and not a
 * position: an old number of 0 means a new record, a new number of 0 a deleted one.
 */
#include "editor/sections/map_report.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "editor/core/pass_outputs.h"
#include "files/posix_file_system.h"
#include "scenery/record_stream.h"
#include "tests/sections/operation_fixtures.h"

namespace scenery::testing {
namespace {

Record road(int u, int v) {
  return plainRecord(SectionKind::Roads, at(u, v));
}

// Roads 2 and 4 of five lie in the group; both Rivers records do as well,
// but Rivers is deselected. The markers get no MAP line.
ByteVector mapTown() {
  return SceneryBuilder()
      .add(SectionKind::Rivers, {plainRecord(SectionKind::Rivers, at(110, 110)),
                                 plainRecord(SectionKind::Rivers, at(120, 120))})
      .add(SectionKind::Roads,
           {road(50, 50), road(150, 150), road(250, 250), road(180, 120), road(300, 300)})
      .add(SectionKind::Objects,
           {object(0x20, at(100, 100)), object(6, at(300, 300)), object(0x21, at(200, 200))})
      .build();
}

TEST(MapReport, DeleteNumbersEverySectionSelectedOrNot) {
  EditorHarness editor;
  editor.put("TOWN.SC1", mapTown());
  EditorOutcome outcome = editor.run({"TOWN"}, "DY2\rY");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  // New numbers count only the records that stay: with roads 2 and 4 gone, road 3 becomes 2 and
  // road 5 becomes 3. Object 6 is number 1 although the marker 0x20 stands before it in the file,
  // because markers take no number.
  EXPECT_EQ(mapText(editor), expectedMap({
                                 {SectionKind::Rivers, {"[  1] ---> [  1]", "[  2] ---> [  2]"}},
                                 {SectionKind::Roads,
                                  {"[  1] ---> [  1]", "[  2] ---> [DELETED]", "[  3] ---> [  2]",
                                   "[  4] ---> [DELETED]", "[  5] ---> [  3]"}},
                                 {SectionKind::Objects, {"[  1] ---> [  1]"}},
                             }));
  EXPECT_EQ(editor.files(), (std::vector<std::string>{"TOWN.BAK", "TOWN.MAP", "TOWN.SC1"}));
}

// A name longer than any fixed line is named in full, its line ended.
TEST(MapReport, TitleNamesALongSceneryInFull) {
  const std::string name(200, 'L');
  EditorHarness editor;
  editor.put(name + ".SC1", mapTown());
  EditorOutcome outcome = editor.run({name}, "DY2\rY");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  std::string map = mapText(editor, name + ".MAP");
  // The search stops at the blank line's newline before the first section head, so the part
  // compared still holds the title's own newline. If no head were found, the whole text would be
  // compared and the test would fail.
  EXPECT_EQ(map.substr(0, map.find("\n[1]")), "KELDRIN MAP file for " + name + ".SC1\n");
}

TEST(MapReport, OnlyYesMakesAMapFile) {
  static const struct {
    const char* name;
    const char* key;
    bool made;
  } kCases[] = {
      {"Y", "Y", true},  {"y", "y", true},       {"N", "N", false},
      {"n", "n", false}, {"ENTER", "\r", false}, {"blank", " ", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    editor.put("TOWN.SC1", mapTown());
    EditorOutcome outcome = editor.run({"TOWN"}, std::string("DY\r") + c.key);
    ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    EXPECT_EQ(editor.exists("TOWN.MAP"), c.made);
  }
}

TEST(MapReport, LineFormsPadNumbersToThreeColumns) {
  static const struct {
    int oldNumber;
    int newNumber;
    const char* line;
  } kCases[] = {
      {7, 1000, "[  7] ---> [1000]\n"},  {1000, 7, "[1000] ---> [  7]\n"},
      {12, 0, "[ 12] ---> [DELETED]\n"}, {0, 123, "[NEW] ---> [123]\n"},
      {499, 499, "[499] ---> [499]\n"},
  };
  ScopedTempDir dir;
  RecordBuffer record;
  files::LeftoverTemporaries leftovers;
  // The outputs are used in the order of a real pass: destination and map are created, lines are
  // written, then finish, complete and commit. The MAP file is read only after the commit.
  keldrin::PassOutputs outputs(files::systemFileSystem(), record, leftovers);
  writeFile(dir / "TOWN.SC1", {1});
  // The file the commit replaces: it keeps that very file as the backup.
  files::FileStatus original;
  // TOWN.SC1 has to exist by now, since its status is handed to createDestination as that of the
  // file to be replaced.
  ASSERT_EQ(files::systemFileSystem().linkStatus((dir / "TOWN.SC1").string(), original), 0);
  files::Folder folder(files::systemFileSystem());
  ASSERT_EQ(folder.open(dir.path()), 0);
  outputs.createDestination(folder, "TOWN.SC1", "TOWN.SC1", original);
  outputs.createMap((dir / "TOWN.MAP").string());
  std::string expected;
  for (const auto& c : kCases) {
    keldrin::writeMapLine(outputs, c.oldNumber, c.newNumber);
    expected += c.line;
  }
  SceneryHeader header;
  outputs.finish(header, header);
  outputs.complete();
  outputs.commit((dir / "TOWN.BAK").string(), nullptr);
  EXPECT_EQ(readText(dir / "TOWN.MAP"), expected);
}

// Each line form with every number a section can give and far more, the
// widest numbers included, as printf writes the forms.
TEST(MapReport, LineTextIsWhatPrintfWrites) {
  keldrin::MapLineText line;
  char expected[64];
  auto check = [&](int oldNumber, int newNumber) {
    // The old number is tested first, so the pair (0, 0), which the loop below reaches, must read
    // "[NEW] ---> [  0]" and not as a deletion.
    if (oldNumber == 0)
      std::snprintf(expected, sizeof expected, "[NEW] ---> [%3d]\n", newNumber);
    else if (newNumber == 0)
      std::snprintf(expected, sizeof expected, "[%3d] ---> [DELETED]\n", oldNumber);
    else
      std::snprintf(expected, sizeof expected, "[%3d] ---> [%3d]\n", oldNumber, newNumber);
    return keldrin::mapLineText(oldNumber, newNumber, line) == expected;
  };
  for (int number = -1000; number <= 100000; ++number) {
    ASSERT_TRUE(check(0, number)) << number;
    ASSERT_TRUE(check(number, 0)) << number;
    // The remainder keeps the sign of number, so the partner runs from -995 to 997. For -1 it is
    // -1 + 1 = 0, which turns these two checks into the deleted and new forms.
    ASSERT_TRUE(check(number, number % 997 + 1)) << number;
    ASSERT_TRUE(check(number % 997 + 1, number)) << number;
  }
  // INT_MIN has no positive counterpart in an int, so a formatter that simply negated its number
  // would fail here.
  for (int widest : {INT_MIN, INT_MAX}) {
    EXPECT_TRUE(check(widest, widest));
    EXPECT_TRUE(check(0, widest));
    EXPECT_TRUE(check(widest, 0));
  }
}

}  // namespace
}  // namespace scenery::testing
