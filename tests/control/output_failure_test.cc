// A failed write, or a failed finish (flush, sync, close), of any output of
// a pass: the run ends with the site of the write, the system's text on the
// error output, the scenery file as it was and nothing of the pass left.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/control/control_fixture.h"
#include "tests/support/editor_harness.h"

namespace scenery::testing {
namespace {

using Files = std::vector<std::string>;

// A Cut whose group is a building in the Objects section. The CUT file's
// writes, counted from 0: header, description, the end bytes of Navaids
// to Timing Gates (2 to 9), the building (10), the Objects end byte (11),
// the final header (12).
ByteVector cutTown() {
  return SceneryBuilder()
      .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(50, 50)))
      .add(SectionKind::Objects, {object(0x20, at(100, 100)), object(4, at(130, 140)),
                                  object(0x22, at(150, 150)), object(0x21, at(200, 200))})
      .build();
}

// A Delete with a MAP file. Its writes, counted from 0: the first line,
// the Navaids title and heads (1 to 3), the NDB's line (4), the titles and
// heads of Polygons to Objects (5 to 28); the markers get no line.
ByteVector mapTown() {
  return SceneryBuilder()
      .add(SectionKind::Navaids, navaid(kNavaidNdb, at(300, 300)))
      .add(SectionKind::Objects, {object(0x20, at(100, 100)), object(0x21, at(200, 200))})
      .build();
}

constexpr const char* kDestination = "Unable to write output file TOWN.SC1, Line ";
constexpr const char* kCut = "Unable to write to GROUP.CUT, Line ";
constexpr const char* kMapLine = "Unable to write to Map file TOWN.MAP, Line 3216";

TEST(OutputFailure, EndsTheRunAtItsSiteAndLeavesNothingOfThePass) {
  const struct {
    const char* name;
    ByteVector (*town)();
    bool withCut;  // a GROUP.CUT there before the run, which must stay as it was
    const char* keys;
    FileCall call;
    const char* file;
    std::size_t index;  // of the matching calls, counted from 0
    bool secondPass;    // counted from the second pass's first write
    int error;
    std::string message;
    Files left;
  } kCases[] = {
      {"destination header",
       markedTown,
       false,
       "MY\r",
       FileCall::Write,
       "TOWN.SC1",
       0,
       false,
       ENOSPC,
       kDestination + std::string("3180"),
       {"TOWN.SC1"}},
      {"destination description",
       markedTown,
       false,
       "MY\r",
       FileCall::Write,
       "TOWN.SC1",
       1,
       false,
       EIO,
       kDestination + std::string("3127"),
       {"TOWN.SC1"}},
#ifdef EDQUOT  // a full quota has no error number of its own on Windows
      {"destination record",
       markedTown,
       false,
       "MY\r",
       FileCall::Write,
       "TOWN.SC1",
       kMarkedTownFirstRecordWrite,
       false,
       EDQUOT,
       kDestination + std::string("3250"),
       {"TOWN.SC1"}},
#endif
      {"end byte of Roads",
       markedTown,
       false,
       "MY\r",
       FileCall::Write,
       "TOWN.SC1",
       kMarkedTownRoadsEndByteWrite,
       false,
       ENOSPC,
       kDestination + std::string("3154"),
       {"TOWN.SC1"}},
      {"final header",
       markedTown,
       false,
       "MY\r",
       FileCall::Write,
       "TOWN.SC1",
       kMarkedTownFinalHeaderWrite,
       false,
       EIO,
       kDestination + std::string("3180"),
       {"TOWN.SC1"}},
      {"destination of a Copy",
       markedTown,
       true,
       "CNEW\rY\r",
       FileCall::Write,
       "TOWN.SC1",
       kMarkedTownRoadsEndByteWrite,
       false,
       EIO,
       kDestination + std::string("3154"),
       {"GROUP.CUT", "TOWN.SC1"}},
      {"destination of a Cut with MAP",
       markedTown,
       true,
       "TNEW\rY\rY",
       FileCall::Write,
       "TOWN.SC1",
       kMarkedTownRoadsEndByteWrite,
       false,
       EIO,
       kDestination + std::string("3154"),
       {"GROUP.CUT", "TOWN.SC1"}},
      {"destination of a Paste with MAP",
       markedTown,
       true,
       "PGROUP\rY\rY",
       FileCall::Write,
       "TOWN.SC1",
       kMarkedTownRoadsEndByteWrite,
       false,
       EIO,
       kDestination + std::string("3154"),
       {"GROUP.CUT", "TOWN.SC1"}},
      // Nothing is left of either pass of a Reorder, the first pass's MAP
      // file included.
      {"second Reorder pass",
       markedTown,
       false,
       "RY\rN",
       FileCall::Write,
       "TOWN.SC1",
       0,
       true,
       EIO,
       kDestination + std::string("3180"),
       {"TOWN.SC1"}},
      {"second Reorder pass with MAP",
       markedTown,
       false,
       "RY\rY",
       FileCall::Write,
       "TOWN.SC1",
       0,
       true,
       EIO,
       kDestination + std::string("3180"),
       {"TOWN.SC1"}},
      {"CUT first header",
       cutTown,
       false,
       "TGROUP\nY\rY",
       FileCall::Write,
       "GROUP.CUT",
       0,
       false,
       EIO,
       kCut + std::string("3047"),
       {"TOWN.SC1"}},
      {"CUT description",
       cutTown,
       false,
       "TGROUP\nY\rY",
       FileCall::Write,
       "GROUP.CUT",
       1,
       false,
       EIO,
       kCut + std::string("3021"),
       {"TOWN.SC1"}},
      {"CUT first end byte",
       cutTown,
       false,
       "TGROUP\nY\rY",
       FileCall::Write,
       "GROUP.CUT",
       2,
       false,
       EIO,
       kCut + std::string("3100"),
       {"TOWN.SC1"}},
      {"CUT record",
       cutTown,
       false,
       "TGROUP\nY\rY",
       FileCall::Write,
       "GROUP.CUT",
       10,
       false,
       EIO,
       kCut + std::string("3073"),
       {"TOWN.SC1"}},
      {"CUT last end byte",
       cutTown,
       false,
       "TGROUP\nY\rY",
       FileCall::Write,
       "GROUP.CUT",
       11,
       false,
       EIO,
       kCut + std::string("3100"),
       {"TOWN.SC1"}},
      {"CUT final header",
       cutTown,
       false,
       "TGROUP\nY\rY",
       FileCall::Write,
       "GROUP.CUT",
       12,
       false,
       EIO,
       kCut + std::string("3047"),
       {"TOWN.SC1"}},
      {"MAP first line",
       mapTown,
       false,
       "DY\rY",
       FileCall::Write,
       "TOWN.MAP",
       0,
       false,
       EIO,
       "Unable to write to TOWN.MAP, Line 289",
       {"TOWN.SC1"}},
      {"MAP renumbering line",
       mapTown,
       false,
       "DY\rY",
       FileCall::Write,
       "TOWN.MAP",
       4,
       false,
       EIO,
       kMapLine,
       {"TOWN.SC1"}},
      {"MAP section head, found at the next line",
       mapTown,
       false,
       "DY\rY",
       FileCall::Write,
       "TOWN.MAP",
       1,
       false,
       EIO,
       kMapLine,
       {"TOWN.SC1"}},
      {"MAP last section head, found when the file is finished",
       mapTown,
       false,
       "DY\rY",
       FileCall::Write,
       "TOWN.MAP",
       28,
       false,
       EIO,
       kMapLine,
       {"TOWN.SC1"}},
      // The last step of every output before the renames: a failure there
      // must never end in "All done" over a file cut short.
      {"destination finish",
       markedTown,
       false,
       "MY\r",
       FileCall::Sync,
       "TOWN.SC1",
       0,
       false,
       EIO,
       kDestination + std::string("3180"),
       {"TOWN.SC1"}},
      {"CUT finish",
       markedTown,
       false,
       "CGROUP\nY\r",
       FileCall::Sync,
       "GROUP.CUT",
       0,
       false,
       EIO,
       kCut + std::string("3047"),
       {"TOWN.SC1"}},
      {"MAP finish",
       markedTown,
       false,
       "DY\rY",
       FileCall::Sync,
       "TOWN.MAP",
       0,
       false,
       EIO,
       kMapLine,
       {"TOWN.SC1"}},
  };
  const ByteVector group = groupCut();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ByteVector before = c.town();
    auto prepared = [&](EditorHarness& editor) {
      editor.put("TOWN.SC1", before);
      if (c.withCut) editor.put("GROUP.CUT", group);
    };
    std::size_t index = c.index;
    if (c.secondPass) {
      EditorHarness finished;
      prepared(finished);
      ASSERT_EQ(finished.run({"TOWN"}, c.keys).status, 0);
      index += writesBeforeCreation(finished.fileSystem(), c.file, 1);
    }
    EditorHarness editor;
    prepared(editor);
    editor.fileSystem().add(Fault::failing(c.call, c.file, index, c.error));
    EditorOutcome outcome = editor.run({"TOWN"}, c.keys);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.messageLine, failureLine(c.message));
    EXPECT_EQ(outcome.errorOutput, std::string(std::strerror(c.error)) + "\n");
    EXPECT_EQ(editor.get("TOWN.SC1"), before);
    if (c.withCut) {
      EXPECT_EQ(editor.get("GROUP.CUT"), group);
    }
    EXPECT_EQ(editor.files(), c.left);
  }
}

}  // namespace
}  // namespace scenery::testing
