#include "editor/control/option_menu.h"

#include <cctype>

#include "editor/control/working_files.h"
#include "editor/core/run_failure.h"
#include "editor/screens/screen_frame.h"

namespace keldrin {
namespace {

constexpr struct {
  int key;
  OperationCode operation;
} kOptionKeys[] = {
    {'M', OperationCode::Move},    {'D', OperationCode::Delete}, {'C', OperationCode::Copy},
    {'T', OperationCode::Cut},     {'P', OperationCode::Paste},  {'R', OperationCode::Reorder},
    {'A', OperationCode::MoveAll},
};

// Up to 8 typed characters, then ".CUT" whatever was typed.
constexpr std::size_t kCutNameLength = 8;

void openCutFileForWriting(RunContext& run) {
  const FileNames& names = run.plan.names;
  refuseSameFile(run.files, names.cut, names.source);
  refuseSameFile(run.files, names.cut, names.destination);
  // The renames delete the old backup and put the scenery file in its place.
  refuseSameFile(run.files, names.cut, names.backup);
  run.pass->outputs.createCut(names.cut);
}

void takeCutFile(RunContext& run, const std::string& typed) {
  run.plan.names.cut = typed + ".CUT";
  showCutFileName(run.screen, run.plan.names.cut);
  if (run.plan.operation != OperationCode::Paste) return openCutFileForWriting(run);
  run.pass->inputs.openCut(run.plan.names.cut);
}

std::string askCutFileName(Terminal& screen) {
  showMessage(screen, "Name of .CUT file: ");
  std::optional<std::string> typed = screen.readWord(kCutNameLength);
  if (!typed) throw RunFailure::abandoned();
  return *typed;
}

void startReorder(RunContext& run) {
  RunPlan& plan = run.plan;
  plan.reorder = true;
  plan.operation = OperationCode::Cut;
  plan.names.cut = kTemporaryCutFile;
  // The first pass ends by renaming its output to the intermediate name,
  // and the second pass reads the temporary cut file beside it.
  refuseSameFile(run.files, plan.names.intermediate, plan.names.source);
  refuseSameFile(run.files, plan.names.cut, plan.names.intermediate);
  openCutFileForWriting(run);
}

}  // namespace

OperationCode operationOfKey(int key) {
  for (const auto& option : kOptionKeys)
    if (option.key == key) return option.operation;
  return OperationCode::None;
}

int readAnswerKey(Terminal& screen, bool echo) {
  int key = echo ? screen.readKeyEcho() : screen.readKey();
  if (key == kKeyEndOfInput || key == kKeyEscape) throw RunFailure::abandoned();
  return std::toupper(key);
}

void chooseOption(RunContext& run) {
  run.plan.operation = OperationCode::None;
  writeAt(run.screen, {18, 5, "Choose Option:"});
  drawRule(run.screen, 23);
  showMessage(run.screen, "Select option or press <ESC> to exit");
  OperationCode chosen = OperationCode::None;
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
