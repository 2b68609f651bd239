// A group that holds no record of the chosen sections and types: the edit
// does what it does, and the run says so on standard error, with and
// without the screen; SCNLIST --check says it of each such operation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace scenery::testing {
namespace {

// The whole line, prefix and line end included. It is searched for within standard error, so other
// text around it does not matter.
constexpr char kWarning[] =
    "KELDRIN: TOWN.SC1: the group holds no record of the chosen sections and types\n";

// Each call works in a fresh directory on its own copy of the demo, so one case's edit cannot
// reach the next case.
ChildOutcome run(const char* program, const std::vector<std::string>& arguments,
                 const std::string& keys = "") {
  ScopedTempDir dir;
  std::filesystem::copy_file(DEMO_SCENERY_PATH, dir / "TOWN.SC1");
  ChildRun child;
  child.directory = dir.path();
  child.arguments = arguments;
  child.keys = keys;
  return runChild(program, child);
}

// The keys "DN13456789\rN" read as D for Delete, N for dropping the markers, then eight digits
// that switch off every section but rivers, whose key is 2. Return ends the selection and the last
// N declines the map.
TEST(NothingTaken, BothFormsSaySo) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* keys;
    bool warned;
  } kCases[] = {
      {"by coordinates", {"--operation=delete", "--rectangle=1:1,2:2", "TOWN"}, "", true},
      {"a dry run",
       {"--operation=cut", "--cut-file=G", "--sections=2", "--dry-run", "TOWN"},
       "",
       true},
      {"a copy", {"--operation=copy", "--cut-file=G", "TOWN"}, "", false},
      {"only rivers", {"--operation=move", "--sections=rivers", "TOWN"}, "", true},
      {"on the screen, only rivers", {"TOWN"}, "DN13456789\rN", true},
      {"on the screen, all", {"TOWN"}, "DN\rN", false},
      {"move all takes everything",
       {"--operation=move-all", "--sections=rivers", "TOWN"},
       "",
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ChildOutcome outcome = run(KELDRIN_PATH, c.arguments, c.keys);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.errors;
    // Comparing the search result with the flag checks both directions: the warning must appear
    // where expected and must be absent elsewhere.
    EXPECT_EQ(outcome.errors.find(kWarning) != std::string::npos, c.warned) << outcome.errors;
  }
}

TEST(NothingTaken, TheCheckSaysItOfEachOperation) {
  ChildOutcome outcome = run(SCNLIST_PATH, {"--check", "--rectangle=1:1,2:2", "TOWN"});
  EXPECT_NE(outcome.screen.find("  Delete    ready; the group holds no record\n"),
            std::string::npos)
      << outcome.screen;
  EXPECT_NE(outcome.screen.find("  Reorder   ready; the group holds no record\n"),
            std::string::npos);
  // The counterpart without a rectangle. The shorter text is searched for, so the remark fails the
  // test whichever operation's line carries it.
  outcome = run(SCNLIST_PATH, {"--check", "TOWN"});
  EXPECT_EQ(outcome.screen.find("holds no record"), std::string::npos);
}

}  // namespace
}  // namespace scenery::testing
