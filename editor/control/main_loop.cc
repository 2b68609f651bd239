#include "editor/control/main_loop.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/control/nothing_taken.h"
#include "editor/control/option_menu.h"
#include "editor/control/run_context.h"
#include "editor/control/run_summary.h"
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
#include "scenery/shown_text.h"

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
// which start again with each pass; what became of the records is counted
// for the account after the screen, of a Reorder's first pass only.
class ScreenFrontEnd final : public RunFrontEnd {
 public:
  ScreenFrontEnd(Terminal& screen, const RunPlan& plan, RecordCounts& counts)
      : screen_(screen), plan_(plan), counts_(counts) {}

  bool createMap() override {
    showMessage(screen_, "Create MAP file (Y/N)? ");
    return readAnswerKey(screen_, false) == 'Y';
  }
  bool moveCentre() override {
    return askYes(screen_, "Move Scenery File Center Coordinates(Y/N)?: ");
  }
  std::unique_ptr<PassProgress> sectionProgress() override {
    bool first = ++passes_ == 1;
    return std::make_unique<CountingProgress>(
        first ? &counts_ : nullptr, std::make_unique<ScreenProgress>(screen_), plan_.reorder);
  }

 private:
  Terminal& screen_;
  const RunPlan& plan_;
  RecordCounts& counts_;
  int passes_ = 0;
};

// The terminal as the run reads it, noting whether the input has ended,
// which an abandoned run then says.
class WatchedTerminal final : public Terminal {
 public:
  WatchedTerminal(Terminal& terminal, ScreenSetting setting)
      : terminal_(terminal), setting_(setting) {}

  void clear() override { terminal_.clear(); }
  void setPosition(int row, int column) override { terminal_.setPosition(row, column); }
  void write(std::string_view text) override { terminal_.write(text); }
  int readKey() override { return noted(terminal_.readKey()); }
  int readKeyEcho() override { return noted(terminal_.readKeyEcho()); }
  std::optional<std::string> readWord(std::size_t maxLength) override {
    std::optional<std::string> word = terminal_.readWord(maxLength);
    // On a terminal <ESC> cancels a word; scripted keys have no <ESC> there.
    inputEnded_ = !word && setting_.keysScripted;
    return word;
  }
  void writeErrorLine(std::string_view text) override {
    if (setting_.errorOutputOnScreen) terminal_.writeErrorLine(text);
  }
  void flush() override { terminal_.flush(); }

  bool inputEnded() const { return inputEnded_; }

 private:
  int noted(int key) {
    inputEnded_ = key == kKeyEndOfInput;
    return key;
  }

  Terminal& terminal_;
  ScreenSetting setting_;
  bool inputEnded_ = false;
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

// Returns the operation chosen (Reorder, not the Cut and Paste it runs as).
OperationCode runAll(RunContext& run, const std::vector<std::string>& arguments,
                     RecordCounts& counts) {
  RunPlan& plan = run.plan;
  drawMenuScreen(run.screen);
  plan.selection.selectAll();
  openWorkingFiles(run, sceneryFileName(run, arguments));
  chooseOption(run);
  plan.saveMarkers = askYes(run.screen, "Save Markers (Y/N)?: ");
  bool deleteOperation = plan.operation == OperationCode::Delete;
  drawSelectionScreen(run.screen, scenery::shownText(plan.names.scenery),
                      scenery::shownText(plan.names.cut), deleteOperation, plan.selection);
  if (!selectCategories(run.screen, plan.selection, deleteOperation)) throw RunFailure::abandoned();
  OperationCode chosen = plan.reorder ? OperationCode::Reorder : plan.operation;
  ScreenFrontEnd frontEnd(run.screen, plan, counts);
  runPasses(run, frontEnd);
  showMessage(run.screen, "All done\n");
  return chosen;
}

// What to tell of a run that ended before "All done".
EditorEnd endOf(const RunFailure& failure, const WatchedTerminal& terminal) {
  EditorEnd end{failure.status(), {}, {}, {}, {}};
  if (failure.form() != RunFailure::Form::Abandoned) {
    end.failure = failureLine(failure);
  } else if (interruptRequested()) {
    // The program dies by the signal, which tells it.
  } else if (terminal.inputEnded()) {
    end.failure = "end of input before the edit was chosen; nothing written";
  } else {
    end.account = "Abandoned; nothing written\n";
  }
  return end;
}

// A failure's text may hold names, which reach the screen safely.
void showEnd(Terminal& terminal, const RunFailure& failure) {
  const std::string text = scenery::shownText(failure.text());
  switch (failure.form()) {
    case RunFailure::Form::Abandoned:
      terminal.clear();
      break;
    case RunFailure::Form::Notice:
      showMessage(terminal, text);
      break;
    case RunFailure::Form::Message:
      // A refusal of the editor's own ends its line, as a system reason
      // ends the line of a failure.
      showMessage(terminal, " ");
      terminal.write(text + "\n");
      break;
    case RunFailure::Form::WithReason:
      showFailure(terminal, text, failure.reason());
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
  return runEditorToEnd(terminal, files, arguments, {true, true}).status;
}

EditorEnd runEditorToEnd(Terminal& screen, files::FileSystem& files,
                         const std::vector<std::string>& arguments, ScreenSetting setting) {
  WatchedTerminal terminal(screen, setting);
  // The run's files are removed, when it fails, as the context goes.
  auto run = std::make_unique<RunContext>(terminal, files);
  run->plan.backup = setting.backup;
  EditorEnd end;
  RecordCounts counts;
  std::optional<OperationCode> done;
  if (std::optional<RunFailure> failure =
          failureOf([&] { done = runAll(*run, arguments, counts); })) {
    showEnd(terminal, *failure);
    end = endOf(*failure, terminal);
  }
  if (done) {
    end.warning = run->warning;
    end.nothingTaken = nothingTakenNotice(*run, *done, counts);
    // The edit is made: nothing may report it otherwise.
    try {
      end.account = runSummary(*run, *done, counts);
    } catch (const std::exception&) {
      end.account = "All done\n";
    }
  }
  run.reset();
  terminal.flush();
  return end;
}

}  // namespace keldrin
