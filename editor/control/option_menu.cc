#include "editor/control/option_menu.h"

#include <cctype>
#include <cstdio>

#include "editor/control/working_files.h"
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

[[noreturn]] void failCutOpen(Run& run, int error) {
  char text[160];
  std::snprintf(text, sizeof text, "Unable to open CUT file %s : ", run.names.cut.c_str());
  showFailure(run.screen, text, error);
  // The new file is useless without its CUT file; the source stays as it was.
  abortRun(run);
}

void openCutFileForWriting(Run& run) {
  refuseSameFile(run, run.names.cut, run.names.source);
  refuseSameFile(run, run.names.cut, run.names.destination);
  // The renames delete the old backup and put the scenery file in its place.
  refuseSameFile(run, run.names.cut, run.names.backup);
  if (!run.cutOutputFile.create(run.names.cut)) failCutOpen(run, run.cutOutputFile.lastError());
  run.cutCreated = true;
}

void nameCutFile(Run& run) {
  showMessage(run.screen, "Name of .CUT file: ");
  std::optional<std::string> typed = run.screen.readWord(kCutNameLength);
  if (!typed) abandonRun(run);
  run.names.cut = *typed + ".CUT";
  showCutFileName(run.screen, run.names.cut);
  if (run.operation != OperationCode::Paste) return openCutFileForWriting(run);
  if (!run.cutInputFile.open(run.names.cut)) failCutOpen(run, run.cutInputFile.lastError());
}

void startReorder(Run& run) {
  run.reorder = true;
  run.operation = OperationCode::Cut;
  run.names.cut = kTemporaryCutFile;
  // The first pass ends by renaming its output to the intermediate name,
  // and the second pass reads the temporary cut file beside it.
  refuseSameFile(run, run.names.intermediate, run.names.source);
  refuseSameFile(run, run.names.cut, run.names.intermediate);
  openCutFileForWriting(run);
}

}  // namespace

OperationCode operationOfKey(int key) {
  for (const auto& option : kOptionKeys)
    if (option.key == key) return option.operation;
  return OperationCode::None;
}

int readAnswerKey(Run& run, bool echo) {
  int key = echo ? run.screen.readKeyEcho() : run.screen.readKey();
  if (key == kKeyEndOfInput) abandonRun(run);
  return std::toupper(key);
}

void chooseOption(Run& run) {
  run.operation = OperationCode::None;
  writeAt(run.screen, {18, 5, "Choose Option:"});
  drawRule(run.screen, 23);
  showMessage(run.screen, "Select option or press <ESC> to exit");
  while (run.operation == OperationCode::None) {
    run.screen.setPosition(18, 20);
    int key = readAnswerKey(run, true);
    if (key == kKeyEscape) abandonRun(run);
    run.operation = operationOfKey(key);
  }
  switch (run.operation) {
    case OperationCode::Copy:
    case OperationCode::Cut:
    case OperationCode::Paste:
      nameCutFile(run);
      break;
    case OperationCode::Reorder:
      startReorder(run);
      break;
    default:
      break;
  }
}

}  // namespace keldrin
