#include "editor/control/main_loop.h"

#include <exception>
#include <memory>

#include "editor/control/option_menu.h"
#include "editor/control/run_context.h"
#include "editor/control/screen_progress.h"
#include "editor/control/working_files.h"
#include "editor/core/interrupt.h"
#include "editor/core/run_failure.h"
#include "editor/location/marker_scan.h"
#include "editor/screens/input_wait.h"
#include "editor/screens/screen_frame.h"
#include "editor/screens/selection_screen.h"
#include "editor/sections/map_report.h"
#include "editor/sections/section_pass.h"

namespace keldrin {
namespace {

std::string sceneryFileName(RunContext& run, const std::vector<std::string>& arguments) {
  if (!arguments.empty()) return arguments.front();
  showMessage(run.screen, "Enter Scenery file name (.SC1 is assumed):");
  std::optional<std::string> typed = run.screen.readWord(std::string::npos);
  if (!typed) throw RunFailure::message("No scenery file name given");
  refuseControlCharacters(*typed);
  return *typed;
}

bool askYes(Terminal& screen, const char* question) {
  showMessage(screen, question);
  return readAnswerKey(screen, true) == 'Y';
}

void prepareHeaders(RunContext& run) {
  Pass& pass = *run.pass;
  pass.inputs.readSourceHeader(pass.sourceHeader);
  pass.workingHeader = pass.sourceHeader;
  if (run.plan.operation == OperationCode::Paste)
    pass.inputs.readCutHeader(pass.cutHeader);
  else
    pass.cutHeader = pass.sourceHeader;
}

// The screen's questions during the passes, and its progress counts,
// which start again with each pass.
class ScreenFrontEnd final : public RunFrontEnd {
 public:
  explicit ScreenFrontEnd(Terminal& screen) : screen_(screen) {}

  bool createMap() override {
    showMessage(screen_, "Create MAP file (Y/N)? ");
    return readAnswerKey(screen_, false) == 'Y';
  }
  bool moveCentre() override {
    return askYes(screen_, "Move Scenery File Center Coordinates(Y/N)?: ");
  }
  std::unique_ptr<PassProgress> sectionProgress() override {
    return std::make_unique<ScreenProgress>(screen_);
  }

 private:
  Terminal& screen_;
};

// On request the MAP file with its first line; the paste pass of a Reorder
// asks nothing.
void offerMapReport(RunContext& run, RunFrontEnd& frontEnd) {
  RunPlan& plan = run.plan;
  if (plan.operation == OperationCode::Paste && plan.reorder) return;
  if (!frontEnd.createMap()) return;
  refuseSameFile(run.files, plan.names.map, plan.names.scenery);
  // The commit replaces the MAP file's name: under Paste, the CUT file read
  // would be lost with it; under Copy and Cut, the CUT file written.
  if (!plan.reorder && plan.operation != OperationCode::Delete)
    refuseSameFile(run.files, plan.names.map, plan.names.cut);
  run.pass->outputs.createMap(plan.names.map);
  writeMapTitle(run.pass->outputs, plan.names.scenery);
}

void moveCentreOnRequest(RunContext& run, RunFrontEnd& frontEnd) {
  if (!frontEnd.moveCentre()) return;
  Pass& pass = *run.pass;
  pass.workingHeader.setCentre(pass.group.moved(pass.workingHeader.centre()));
}

void runPass(RunContext& run, RunFrontEnd& frontEnd) {
  const RunPlan& plan = run.plan;
  Pass& pass = *run.pass;
  prepareHeaders(run);
  showMessage(run.screen, "Scanning for Markers");
  findGroup(plan, pass);
  OperationCode operation = plan.operation;
  if (operation == OperationCode::Delete || operation == OperationCode::Cut ||
      operation == OperationCode::Paste)
    offerMapReport(run, frontEnd);
  writeHeads(plan, pass);
  {
    // The progress draws its last counts as it ends, before what follows.
    std::unique_ptr<PassProgress> progress = frontEnd.sectionProgress();
    runSectionPass(plan, pass, *progress);
  }
  // A signal that came while the pass's last screen was sent ends the run
  // as one during the pass does.
  if (interruptRequested()) throw RunFailure::abandoned();
  if (operation == OperationCode::MoveAll) moveCentreOnRequest(run, frontEnd);
  pass.outputs.finish(pass.workingHeader, pass.cutHeader);
  // A Reorder's first pass hands its files to the second; the end of the
  // last pass commits the run, but for a dry run, whose outputs go as the
  // run goes.
  bool lastPass = !(plan.reorder && operation == OperationCode::Cut);
  if (!lastPass || plan.dryRun) return;
  commitRun(run);
}

void runAll(RunContext& run, const std::vector<std::string>& arguments) {
  RunPlan& plan = run.plan;
  drawMenuScreen(run.screen);
  plan.selection.selectAll();
  openWorkingFiles(run, sceneryFileName(run, arguments));
  chooseOption(run);
  plan.saveMarkers = askYes(run.screen, "Save Markers (Y/N)?: ");
  bool deleteOperation = plan.operation == OperationCode::Delete;
  drawSelectionScreen(run.screen, plan.names.scenery, plan.names.cut, deleteOperation,
                      plan.selection);
  if (!selectCategories(run.screen, plan.selection, deleteOperation)) throw RunFailure::abandoned();
  ScreenFrontEnd frontEnd(run.screen);
  runPasses(run, frontEnd);
  showMessage(run.screen, "All done\n");
}

void showEnd(Terminal& terminal, const RunFailure& failure) {
  switch (failure.form()) {
    case RunFailure::Form::Abandoned:
      terminal.clear();
      break;
    case RunFailure::Form::Notice:
      showMessage(terminal, failure.text());
      break;
    case RunFailure::Form::Message:
      showMessage(terminal, " ");
      terminal.write(failure.text());
      break;
    case RunFailure::Form::WithReason:
      showFailure(terminal, failure.text(), failure.reason());
      break;
  }
}

}  // namespace

void runPasses(RunContext& run, RunFrontEnd& frontEnd) {
  RunPlan& plan = run.plan;
  runPass(run, frontEnd);
  if (!plan.reorder) return;
  plan.selection.selectAll();
  plan.operation = OperationCode::Paste;
  reopenForPaste(run);
  runPass(run, frontEnd);
}

void catchInterrupts() {
  installInterruptHandlers();
  watchInterrupts({interruptingSignals(), interruptRequested});
}

int runEditor(Terminal& terminal, files::FileSystem& files,
              const std::vector<std::string>& arguments) {
  // The run's files are removed, when it fails, as the context goes.
  auto run = std::make_unique<RunContext>(terminal, files);
  int status = 0;
  try {
    runAll(*run, arguments);
  } catch (const RunFailure& failure) {
    showEnd(terminal, failure);
    status = failure.status();
  } catch (const std::exception& fault) {
    // A fault of the editor itself: the run is abandoned like any failed
    // one, so the scenery file stays as it was and nothing is left behind.
    showEnd(terminal,
            RunFailure::message(std::string("Internal error, run abandoned: ") + fault.what()));
    status = 1;
  }
  run.reset();
  terminal.flush();
  return status;
}

}  // namespace keldrin
