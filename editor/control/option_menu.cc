/*
 * Settles which operation a run performs and opens the CUT file that goes with it. The menu path
 * turns a key into an operation, asks for a CUT name where one is needed and passes both to
 * startOperation, which also serves a choice made without the menu. The results land in the run's
 * plan and in the inputs or outputs of its pass, so the pass must exist and the scenery and backup
 * names must be set before.
 */
#include "editor/control/option_menu.h"

#include <cctype>

#include "editor/control/working_files.h"
#include "editor/core/run_failure.h"
#include "editor/screens/screen_frame.h"
#include "scenery/file_names.h"
#include "scenery/operations.h"
#include "scenery/shown_text.h"

namespace keldrin {
namespace {

void openCutFileForWriting(RunContext& run) {
  const FileNames& names = run.plan.names;
  refuseSameFile(run.files, names.cut, names.scenery);
  // The backup step replaces the old backup by the scenery file.
  refuseSameFile(run.files, names.cut, names.backup);
  run.pass->outputs.createCut(names.cut);
}

void takeCutFile(RunContext& run, const std::string& typed) {
  refuseControlCharacters(typed);
  FileNames& names = run.plan.names;
  names.cut = scenery::cutFileName(typed);
  showCutFileName(run.screen, scenery::shownText(names.cut));
  // The operation must be in the plan by now: it decides whether the named file is created or
  // read.
  if (run.plan.operation != OperationCode::Paste) return openCutFileForWriting(run);
  run.pass->inputs.openCut(names.cut);
  // The commit replaces the backup: a CUT file that is the backup would be
  // lost by the Paste that reads it.
  refuseSameFile(run.files, names.cut, names.backup);
}

std::string askCutFileName(Terminal& screen) {
  showMessage(screen, "Name of .CUT file: ");
  std::optional<std::string> typed = screen.readWord(std::string::npos);
  if (!typed) throw RunFailure::abandoned();
  return *typed;
}

void startReorder(RunContext& run) {
  RunPlan& plan = run.plan;
  plan.reorder = true;
  // From here on the plan says Cut, and the reorder flag alone tells this run from a plain Cut.
  plan.operation = OperationCode::Cut;
  plan.names.cut = kTemporaryCutFile;
  run.pass->outputs.createTemporaryCut(run.source.folder(), run.source.nameInFolder(),
                                       plan.names.cut);
}

}  // namespace

OperationCode operationOfKey(int key) {
  for (const scenery::OperationName& offered : scenery::kOperationNames)
    if (offered.key == key) return operationCode(offered);
  return OperationCode::None;
}

void refuseControlCharacters(const std::string& typed) {
  if (scenery::holdsControlCharacter(typed))
    throw RunFailure::message("Unable to use a name holding a control character");
}

int readAnswerKey(Terminal& screen, bool echo) {
  int key = echo ? screen.readKeyEcho() : screen.readKey();
  // Both keys leave by exception, so callers get back a key they can compare with upper-case
  // letters.
  if (key == kKeyEndOfInput || key == kKeyEscape) throw RunFailure::abandoned();
  return std::toupper(key);
}

void chooseOption(RunContext& run) {
  run.plan.operation = OperationCode::None;
  writeAt(run.screen, {18, 5, "Choose Option:"});
  drawRule(run.screen, 23);
  showMessage(run.screen, "Select option or press <ESC> to exit");
  OperationCode chosen = OperationCode::None;
  // A key that names no operation is passed over, and the cursor goes back to the same place for
  // the next one.
  while (chosen == OperationCode::None) {
    run.screen.setPosition(18, 20);
    chosen = operationOfKey(readAnswerKey(run.screen, true));
  }
  startOperation(run, chosen, hasCutFile(chosen) ? askCutFileName(run.screen) : std::string());
}

bool hasCutFile(OperationCode operation) {
  return operation == OperationCode::Copy || operation == OperationCode::Cut ||
         operation == OperationCode::Paste;
}

void startOperation(RunContext& run, OperationCode operation, const std::string& cutName) {
  run.plan.operation = operation;
  if (hasCutFile(operation)) return takeCutFile(run, cutName);
  if (operation == OperationCode::Reorder) startReorder(run);
}

}  // namespace keldrin
