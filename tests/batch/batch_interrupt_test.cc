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
  const std::vector<std::vector<std::string>> kRuns = {
      {"--operation=cut", "--cut-file=GROUP", "--map", "TOWN"},
      {"--operation=reorder", "--dry-run", "TOWN"},
  };
  for (const auto& arguments : kRuns) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    EXPECT_TRUE(inChildProcess([&arguments] {
      keldrin::installInterruptHandlers();
      EditorHarness harness;
      harness.put("TOWN.SC1", readFile(DEMO_SCENERY_PATH));
      // SIGTERM arrives as the pass reads the scenery, after its shape check.
      std::size_t signalledAt = 0;
      harness.fileSystem().add(Fault::before(FileCall::Read, "TOWN.SC1", 2, [&] {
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
