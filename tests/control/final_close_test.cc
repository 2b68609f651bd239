// The last step of every output before the renames: its final flush, sync
// and close. A failure there must end the run like a failed write, never
// with "All done" over a file cut short.
#include <gtest/gtest.h>

#include <cerrno>

#include "tests/control/control_fixture.h"
#include "tests/support/editor_harness.h"

namespace scenery::testing {
namespace {

TEST(FinalClose, FailureEndsTheRunAndKeepsTheSceneryFile) {
  static const struct {
    const char* name;
    const char* keys;
    const char* failingFile;
    const char* message;
    std::vector<std::string> left;
  } kCases[] = {
      {"destination",
       "MY\r",
       "TOWN.$$$",
       "Unable to write output file TOWN.$$$, Line 3180",
       {"TOWN.SC1"}},
      {"CUT file",
       "CGROUP\nY\r",
       "GROUP.CUT",
       "Unable to write to GROUP.CUT, Line 3047",
       {"TOWN.SC1"}},
      {"MAP file",
       "DY\rY",
       "TOWN.MAP",
       "Unable to write to Map file TOWN.MAP, Line 3216",
       {"TOWN.SC1"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    ByteVector town = markedTown();
    editor.put("TOWN.SC1", town);
    ScopedWriteFault fault(c.failingFile, OutputFile::kFinishCall, EIO);
    EditorOutcome outcome = editor.run({"TOWN"}, c.keys);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.messageLine, failureLine(c.message));
    EXPECT_EQ(outcome.errorOutput, "Input/output error\n");
    EXPECT_EQ(editor.get("TOWN.SC1"), town);
    EXPECT_EQ(editor.files(), c.left);
  }
}

}  // namespace
}  // namespace scenery::testing
