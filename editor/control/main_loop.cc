#include "editor/control/main_loop.h"

#include <exception>
#include <memory>

#include "editor/control/option_menu.h"
#include "editor/control/streams.h"
#include "editor/control/working_files.h"
#include "editor/location/marker_scan.h"
#include "editor/location/region.h"
#include "editor/screens/screen_frame.h"
#include "editor/screens/selection_screen.h"
#include "editor/sections/cut_file.h"
#include "editor/sections/map_report.h"
#include "editor/sections/section_pass.h"

namespace keldrin {
namespace {

std::string sceneryFileName(Run& run, const std::vector<std::string>& arguments) {
  if (!arguments.empty()) return arguments.front().substr(0, kSceneryNameLength);
  showMessage(run.screen, "Enter Scenery file name (.SC1 is assumed):");
  std::optional<std::string> typed = run.screen.readWord(kSceneryNameLength);
  if (!typed) {
    showMessage(run.screen, " ");
    run.screen.write("No scenery file name given");
    endRun(1);
  }
  return *typed;
}

bool askYes(Run& run, const char* question) {
  showMessage(run.screen, question);
  return readAnswerKey(run, true) == 'Y';
}

void prepareHeaders(Run& run) {
  readHeader(run);
  run.workingHeader = run.sourceHeader;
  if (run.operation == OperationCode::Paste)
    readCutHeader(run);
  else
    run.cutHeader = run.sourceHeader;
}

void writeHeadsOfOutputs(Run& run) {
  writeHeader(run);
  if (run.isCopyOrCut()) writeCutHeader(run);
  readDescription(run);
  writeDescription(run);
  if (run.isCopyOrCut()) writeCutDescription(run);
}

void moveCentreOnRequest(Run& run) {
  if (!askYes(run, "Move Scenery File Center Coordinates(Y/N)?: ")) return;
  scenery::Location centre = run.workingHeader.centre();
  moveLocation(run, centre.u, centre.v);
  run.workingHeader.setCentre(centre);
}

// The final headers replace the placeholders; every output is flushed to
// stable storage and closed, each close checked, before the renames.
void closeOutputs(Run& run) {
  run.sourceHeader = run.workingHeader;
  run.destinationFile.seekStart();
  writeHeader(run);
  if (run.isCopyOrCut()) {
    run.cutOutputFile.seekStart();
    writeCutHeader(run);
    if (!run.cutOutputFile.finish())
      run.cutWriteFailure.streamFailed(3047, run.cutOutputFile.lastError());
  }
  run.sourceFile.close();
  if (!run.destinationFile.finish())
    run.destinationFailure.streamFailed(3180, run.destinationFile.lastError());
  finishMapReport(run);
}

void runPass(Run& run) {
  prepareHeaders(run);
  scanMarkers(run);
  OperationCode operation = run.operation;
  if (operation == OperationCode::Delete || operation == OperationCode::Cut ||
      operation == OperationCode::Paste) {
    // The MAP file must not be another output of the pass.
    refuseSameFile(run, run.names.map, run.names.destination);
    if (run.isCopyOrCut()) refuseSameFile(run, run.names.map, run.names.cut);
    openMapReport(run);
  }
  writeHeadsOfOutputs(run);
  runSectionPass(run);
  if (operation == OperationCode::MoveAll) moveCentreOnRequest(run);
  closeOutputs(run);
  finishFiles(run);
}

void runAll(Run& run, const std::vector<std::string>& arguments) {
  run.mapOpen = false;
  run.reorder = false;
  drawMenuScreen(run.screen);
  resetPassState(run);
  openWorkingFiles(run, sceneryFileName(run, arguments));
  chooseOption(run);
  run.saveMarkers = askYes(run, "Save Markers (Y/N)?: ");
  bool deleteOperation = run.operation == OperationCode::Delete;
  drawSelectionScreen(run.screen, run.names.scenery, run.names.cut, deleteOperation, run.selection);
  if (!selectCategories(run.screen, run.selection, deleteOperation)) abortRun(run);
  runPass(run);
  if (run.reorder) {
    resetPassState(run);
    run.operation = OperationCode::Paste;
    reopenForPaste(run);
    runPass(run);
  }
  showMessage(run.screen, "All done\n");
}

int abandonAfterFault(Run& run) {
  try {
    abortRun(run);
  } catch (const RunEnded& ended) {
    return ended.status;
  }
  return 1;
}

}  // namespace

void resetPassState(Run& run) {
  run.selection.selectAll();
  run.navaidsPass = false;
  run.sectionCounts = {};
  run.typeCounts = {};
  emptyMarkerSlots(run.markers);
}

int runEditor(Terminal& terminal, const std::vector<std::string>& arguments) {
  // One Run for the whole run; it is large (the record buffer and the
  // tables), so it lives on the heap rather than the stack.
  auto run = std::make_unique<Run>(terminal);
  int status = 0;
  try {
    runAll(*run, arguments);
  } catch (const RunEnded& ended) {
    status = ended.status;
  } catch (const std::exception& fault) {
    // A fault of the editor itself: the run is abandoned like any failed
    // one, so the scenery file stays as it was and nothing is left behind.
    showMessage(terminal, " ");
    terminal.write("Internal error, run abandoned: ");
    terminal.write(fault.what());
    status = abandonAfterFault(*run);
  }
  terminal.flush();
  return status;
}

}  // namespace keldrin
