// An interrupting signal in the middle of a run without the screen: the
// run is abandoned like one on the screen, every file as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "editor/control/batch_run.h"
#include "editor/control/program_options.h"
#include "editor/core/interrupt.h"
#include "tests/support/editor_harness.h"
#include "tests/support/in_child_process.h"

namespace scenery::testing {
namespace {

// The interrupt, once noted, stays: each run is made in a child process.
TEST(BatchInterrupt, ASignalMidPassAbandonsTheRun) {
  // SIGTERM arrives before a call of the run: under Cut, as the pass writes
  // its first record to the CUT file (after its header and description);
  // in a dry run, which makes no call once it has read the scenery, as it
  // reads it.
  const struct {
    std::vector<std::string> arguments;
    FileCall call;
    const char* name;
    std::size_t occurrence;
  } kRuns[] = {
      {{"--operation=cut", "--cut-file=GROUP", "--map", "TOWN"}, FileCall::Write, "GROUP.CUT", 2},
      {{"--operation=reorder", "--dry-run", "TOWN"}, FileCall::Read, "TOWN.SC1", 0},
  };
  for (const auto& run : kRuns) {
    const std::vector<std::string>& arguments = run.arguments;
    SCOPED_TRACE(::testing::PrintToString(arguments));
    EXPECT_TRUE(inChildProcess([&arguments, &run] {
      keldrin::installInterruptHandlers();
      EditorHarness harness;
      harness.put("TOWN.SC1", readFile(DEMO_SCENERY_PATH));
      std::size_t signalledAt = 0;
      harness.fileSystem().add(Fault::before(run.call, run.name, run.occurrence, [&] {
        signalledAt = harness.fileSystem().log().size();
        raise(SIGTERM);
      }));
      keldrin::ProgramCommand command = keldrin::readProgramCommand(arguments);
      ASSERT_EQ(command.action, keldrin::ProgramAction::Batch);
      keldrin::BatchOutcome outcome =
          keldrin::runWithoutScreen(harness.fileSystem(), "TOWN", command.answers);
      EXPECT_TRUE(keldrin::interruptRequested());
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.failure, "Run abandoned");
      EXPECT_EQ(outcome.summary, "");
      // The signal is noted at the next record read: of the new file only
      // its header and description may follow, no record.
      const auto& log = harness.fileSystem().log();
      EXPECT_LE(std::count_if(log.begin() + static_cast<std::ptrdiff_t>(signalledAt), log.end(),
                              [](const auto& call) {
                                return call.call == FileCall::Write && call.name == "TOWN.SC1";
                              }),
                2);
      EXPECT_EQ(harness.files(), std::vector<std::string>{"TOWN.SC1"});
      EXPECT_EQ(harness.get("TOWN.SC1"), readFile(DEMO_SCENERY_PATH));
    }));
  }
}

}  // namespace
}  // namespace scenery::testing
