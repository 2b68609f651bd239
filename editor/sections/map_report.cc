#include "editor/sections/map_report.h"

#include <cstdio>
#include <cstring>

#include "editor/control/option_menu.h"
#include "editor/control/working_files.h"
#include "editor/screens/screen_frame.h"

namespace keldrin {
namespace {

constexpr int kFirstLineSite = 289;
constexpr int kLineSite = 3216;

bool writeText(Run& run, const char* text) {
  return run.mapFile.write(
      scenery::Bytes(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)));
}

[[noreturn]] void failMapWrite(Run& run, const char* form, int site) {
  char text[200];
  std::snprintf(text, sizeof text, form, run.names.map.c_str(), site);
  showFailure(run.screen, text, run.mapFile.lastError());
  abortRun(run);
}

void failMapOpen(Run& run) {
  char text[160];
  std::snprintf(text, sizeof text, "Unable to open MAP file %s : ", run.names.map.c_str());
  showFailure(run.screen, text, run.mapFile.lastError());
  run.destinationFile.discard();
  std::remove(run.names.destination.c_str());
  endRun(1);
}

}  // namespace

void openMapReport(Run& run) {
  if (run.operation == OperationCode::Paste && run.reorder) {
    run.mapOpen = false;
    return;
  }
  showMessage(run.screen, "Create MAP file (Y/N)? ");
  if (readAnswerKey(run, false) != 'Y') return;
  run.names.map = run.names.base + ".MAP";
  refuseSameFile(run, run.names.map, run.names.source);
  if (!run.mapFile.create(run.names.map)) failMapOpen(run);
  run.mapOpen = true;
  char line[120];
  std::snprintf(line, sizeof line, "KELDRIN MAP file for %s\n", run.names.scenery.c_str());
  if (!writeText(run, line)) failMapWrite(run, "Unable to write to %s, Line %d", kFirstLineSite);
}

void writeMapLine(Run& run, int oldNumber, int newNumber) {
  char line[80];
  if (oldNumber == 0)
    std::snprintf(line, sizeof line, "[NEW] ---> [%3d]\n", newNumber);
  else if (newNumber == 0)
    std::snprintf(line, sizeof line, "[%3d] ---> [DELETED]\n", oldNumber);
  else
    std::snprintf(line, sizeof line, "[%3d] ---> [%3d]\n", oldNumber, newNumber);
  if (!writeText(run, line))
    failMapWrite(run, "Unable to write to Map file %s, Line %d", kLineSite);
}

void writeReorderMap(Run& run, int count) {
  int moved = 0;
  for (int i = 1; i <= count; ++i) moved += run.reorderFlags[i] != 0;
  int nextMoved = 0;
  int nextStaying = moved;
  for (int i = 1; i <= count; ++i)
    writeMapLine(run, i, run.reorderFlags[i] ? ++nextMoved : ++nextStaying);
}

void writeMapSectionHead(Run& run, scenery::SectionKind section) {
  const scenery::SectionLayout& layout = scenery::sectionLayout(section);
  char title[40];
  std::snprintf(title, sizeof title, "\n[%d] %s\n", layout.number, layout.name);
  writeText(run, title);
  writeText(run, "Orig.       New\n");
  writeText(run, "----------------\n");
}

void finishMapReport(Run& run) {
  // A Reorder's MAP file is finished after its first pass; mapOpen stays
  // set until the second pass's MAP step.
  if (!run.mapOpen || !run.mapFile.isOpen()) return;
  if (!run.mapFile.finish())
    failMapWrite(run, "Unable to write to Map file %s, Line %d", kLineSite);
}

}  // namespace keldrin
