// A run that does not finish leaves every file that was there before it as
// it was, and nothing of its own.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/control/control_fixture.h"
#include "tests/support/editor_harness.h"

namespace scenery::testing {
namespace {

using Files = std::vector<std::string>;

// Each case starts with a CUT and a MAP file already under the names the run may write, so a run
// that touched them before it was complete would show as changed bytes.
TEST(AbandonedRun, LeavesTheFilesOfTheNamesItWouldWriteAsTheyWere) {
  static const struct {
    const char* name;
    const char* keys;
    const char* messageStart;  // empty: the screen is cleared
  } kCases[] = {
      {"<ESC> after naming a Copy's CUT file", "CGROUP\n\x1b", ""},
      {"<ESC> at the selection of a Cut", "TGROUP\nY\x1b", ""},
      {"input ending at the MAP question of a Cut", "TGROUP\nY\r", ""},
      {"<ESC> at the first question of a Reorder", "R\x1b", ""},
      {"boundary markers missing", "CGROUP\nY\rY", "Could not locate boundary markers"},
  };
  const ByteVector town = markedTown();
  // One object and no boundary markers, so the search for them fails after the questions are
  // answered.
  const ByteVector unmarked =
      SceneryBuilder().add(SectionKind::Objects, object(4, at(1, 1))).build();
  const ByteVector oldCut = groupCut();
  const ByteVector oldMap = {'o', 'l', 'd', '\n'};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    // The expected message also picks the scenery: a case with any messageStart runs on the
    // unmarked one, so a new case that fails for another reason needs its own way to choose.
    bool markersMissing = c.messageStart[0] != '\0';
    const ByteVector& scenery = markersMissing ? unmarked : town;
    editor.put("TOWN.SC1", scenery);
    editor.put("GROUP.CUT", oldCut);
    editor.put("TOWN.MAP", oldMap);
    EditorOutcome outcome = editor.run({"TOWN"}, c.keys);
    EXPECT_EQ(outcome.status, 1);
    // rfind from position 0 can match only at the start, which makes this a prefix test; an empty
    // messageStart matches any line.
    EXPECT_EQ(outcome.messageLine.rfind(c.messageStart, 0), 0u) << outcome.messageLine;
    EXPECT_EQ(editor.get("TOWN.SC1"), scenery);
    EXPECT_EQ(editor.get("GROUP.CUT"), oldCut);
    EXPECT_EQ(editor.get("TOWN.MAP"), oldMap);
    // The full list of names also catches a temporary file left behind.
    EXPECT_EQ(editor.files(), (Files{"GROUP.CUT", "TOWN.MAP", "TOWN.SC1"}));
  }
}

// A Cut whose MAP file cannot be made keeps the CUT file of its name.
TEST(AbandonedRun, MapFileThatCannotBeMadeLeavesTheCutFileAsItWas) {
  EditorHarness editor;
  const ByteVector town = markedTown();
  const ByteVector oldCut = groupCut();
  editor.put("TOWN.SC1", town);
  editor.put("GROUP.CUT", oldCut);
  // A directory under the MAP file's name makes opening it for writing fail with EISDIR, the error
  // expected below.
  std::filesystem::create_directory(editor.dir() / "TOWN.MAP");
  EditorOutcome outcome = editor.run({"TOWN"}, "TGROUP\nY\rY");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.messageLine, failureLine("Unable to open MAP file TOWN.MAP : "));
  EXPECT_EQ(outcome.errorOutput, std::string(std::strerror(EISDIR)) + "\n");
  EXPECT_EQ(editor.get("TOWN.SC1"), town);
  EXPECT_EQ(editor.get("GROUP.CUT"), oldCut);
  // TOWN.MAP in this list is the directory made above, still in place.
  EXPECT_EQ(editor.files(), (Files{"GROUP.CUT", "TOWN.MAP", "TOWN.SC1"}));
}

// The second pass of a Reorder that cannot make its destination leaves
// nothing of either pass.
TEST(AbandonedRun, ReorderWhoseSecondPassFailsLeavesNothing) {
  EditorHarness editor;
  const ByteVector town = markedTown();
  editor.put("TOWN.SC1", town);
  // The count starts at zero, so 1 lets the first pass create its destination and fails the second
  // creation for TOWN.SC1 with EACCES.
  editor.fileSystem().add(Fault::failing(FileCall::CreateUnnamed, "TOWN.SC1", 1, EACCES));
  EditorOutcome outcome = editor.run({"TOWN"}, "RY\rY");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.messageLine, failureLine("Unable to open destination file TOWN.SC1 : "));
  EXPECT_EQ(outcome.errorOutput, std::string(std::strerror(EACCES)) + "\n");
  EXPECT_EQ(editor.get("TOWN.SC1"), town);
  // The first pass had already made its output by then, so this also shows that its result was
  // dropped and not left under another name.
  EXPECT_EQ(editor.files(), Files{"TOWN.SC1"});
}

}  // namespace
}  // namespace scenery::testing
