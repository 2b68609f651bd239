#include "editor/control/batch_run.h"

#include <memory>
#include <optional>
#include <string_view>

#include "editor/control/dry_run_diff.h"
#include "editor/control/main_loop.h"
#include "editor/control/nothing_taken.h"
#include "editor/control/option_menu.h"
#include "editor/control/run_context.h"
#include "editor/control/run_summary.h"
#include "editor/control/working_files.h"
#include "editor/core/interrupt.h"
#include "editor/core/run_failure.h"
#include "files/dry_run_file_system.h"
#include "scenery/layout.h"

namespace keldrin {
namespace {

// The screen of a run that has none: what is drawn goes nowhere, and a
// key asked for reads as the end of the input, which abandons the run.
class NoScreen final : public Terminal {
 public:
  void clear() override {}
  void setPosition(int, int) override {}
  void write(std::string_view) override {}
  int readKey() override { return kKeyEndOfInput; }
  int readKeyEcho() override { return kKeyEndOfInput; }
  std::optional<std::string> readWord(std::size_t) override { return std::nullopt; }
  void writeErrorLine(std::string_view) override {}
  void flush() override {}
};

// The answers given for the questions of the passes, and what became of
// the records of each section: only a Reorder's first pass is told.
class BatchFrontEnd final : public RunFrontEnd {
 public:
  explicit BatchFrontEnd(const BatchAnswers& answers) : answers_(answers) {}

  bool createMap() override { return answers_.createMap; }
  bool moveCentre() override { return answers_.moveCentre; }
  std::unique_ptr<PassProgress> sectionProgress() override {
    bool first = ++passes_ == 1;
    return std::make_unique<CountingProgress>(first ? &counts_ : nullptr, nullptr,
                                              answers_.operation == OperationCode::Reorder);
  }

  const RecordCounts& counts() const { return counts_; }

 private:
  const BatchAnswers& answers_;
  int passes_ = 0;
  RecordCounts counts_;
};

void runAll(RunContext& run, const std::string& given, const BatchAnswers& answers,
            BatchFrontEnd& frontEnd) {
  RunPlan& plan = run.plan;
  plan.selection.selectAll();
  plan.dryRun = answers.dryRun;
  plan.backup = answers.backup;
  openWorkingFiles(run, given);
  startOperation(run, answers.operation, answers.cutName);
  plan.saveMarkers = answers.saveMarkers;
  plan.givenGroup = answers.givenGroup;
  plan.selection = answers.selection;
  runPasses(run, frontEnd);
}

// The command's leftover temporaries and record buffer serve each of its
// runs.
struct SharedByRuns {
  files::LeftoverTemporaries leftovers;
  // Large, so on the heap.
  std::unique_ptr<scenery::RecordBuffer> record = std::make_unique<scenery::RecordBuffer>();
};

BatchOutcome runOne(files::FileSystem& files, const std::string& given, const BatchAnswers& answers,
                    SharedByRuns& shared) {
  NoScreen screen;
  BatchOutcome outcome;
  files::DryRunFileSystem dryRunFiles(files);
  files::FileSystem& used = answers.dryRun ? dryRunFiles : files;
  {
    // The run's files are removed, when it fails, as the context goes.
    auto run = std::make_unique<RunContext>(screen, used, shared.leftovers, *shared.record);
    BatchFrontEnd frontEnd(answers);
    std::string diffText;
    std::optional<RunFailure> failure = failureOf([&] {
      runAll(*run, given, answers, frontEnd);
      if (answers.dryRun && answers.showDiff) diffText = dryRunDiff(*run);
    });
    if (failure)
      outcome = {failure->status(), {}, failureLine(*failure), {}, {}};
    else
      outcome = {0,
                 runSummary(*run, answers.operation, frontEnd.counts()) + diffText,
                 {},
                 run->warning,
                 nothingTakenNotice(*run, answers.operation, frontEnd.counts())};
  }
  return outcome;
}

}  // namespace

BatchOutcome runWithoutScreen(files::FileSystem& files, const std::string& given,
                              const BatchAnswers& answers) {
  SharedByRuns shared;
  return runOne(files, given, answers, shared);
}

int runEachWithoutScreen(files::FileSystem& files, const std::vector<std::string>& sceneries,
                         const BatchAnswers& answers, const BatchTeller& tell) {
  int status = command_line::kExitSuccess;
  SharedByRuns shared;
  for (std::size_t i = 0; i < sceneries.size(); ++i) {
    BatchOutcome outcome = runOne(files, sceneries[i], answers, shared);
    tell(sceneries[i], outcome);
    if (outcome.status != command_line::kExitSuccess) status = command_line::kExitFailure;
    if (interruptRequested()) {
      // An edit whose commit the signal found is made; the sceneries after
      // it are not, so the command did not finish.
      if (i + 1 < sceneries.size()) status = command_line::kExitFailure;
      break;
    }
  }
  return status;
}

}  // namespace keldrin
