#include "editor/sections/section_pass.h"

#include <cstdio>

#include "editor/control/streams.h"
#include "editor/location/marker_scan.h"
#include "editor/location/region.h"
#include "editor/screens/screen_frame.h"
#include "editor/sections/cut_file.h"
#include "editor/sections/map_report.h"
#include "editor/sections/object_type_filter.h"

namespace keldrin {

using scenery::SectionKind;

// Entries follow the file order of the sections; progress rows follow the
// screen's own numbering of them.
const SectionParameters kSectionParameters[scenery::kSectionCount] = {
    {SectionKind::Navaids, 0, 16, "Processing Navaids"},
    {SectionKind::Polygons, 1, 14, "Processing Polygons"},
    {SectionKind::Rivers, 2, 10, "Processing Rivers"},
    {SectionKind::Roads, 3, 9, "Processing Roads"},
    {SectionKind::Lines, 4, 13, "Processing Lines"},
    {SectionKind::Runways, 5, 15, "Processing Runways"},
    {SectionKind::Mountains, 6, 12, "Processing Mountains"},
    {SectionKind::TimingGates, 7, 17, "Processing Timing Gates"},
    {SectionKind::Objects, 8, 11, "Processing Objects"},
};

namespace {

// The old and new record numbers of one section.
struct Numbering {
  int oldNumber = 0;
  int newNumber = 0;
};

void showProgress(Run& run, const SectionParameters& section) {
  run.screen.setPosition(section.progressRow, 1);
  char count[8];
  std::snprintf(count, sizeof count, "%3d",
                ++run.sectionCounts[static_cast<std::size_t>(section.kind)]);
  run.screen.write(count);
}

// SEE objects are never moved, copied or cut; Delete removes them only when
// SEE Objects is selected.
bool isSeeObject(SectionKind kind, scenery::Bytes record) {
  if (kind == SectionKind::Navaids) return scenery::navaidKind(record) == scenery::kNavaidSeeObject;
  if (kind == SectionKind::TimingGates)
    return scenery::recordLength(record) != scenery::kTimingGateLength;
  return false;
}

void noteReorder(Run& run, int oldNumber, bool moved) {
  // Every record goes to the destination or the CUT file, each at most
  // 65535 bytes, so the old numbers stay within the table.
  if (static_cast<std::size_t>(oldNumber) < run.reorderFlags.size())
    run.reorderFlags[static_cast<std::size_t>(oldNumber)] = moved;
}

void keep(Run& run, Numbering& numbers) {
  writeRecord(run);
  if (!run.mapOpen) return;
  ++numbers.oldNumber;
  if (run.reorder) return noteReorder(run, numbers.oldNumber, false);
  writeMapLine(run, numbers.oldNumber, ++numbers.newNumber);
}

void removeFromSection(Run& run, Numbering& numbers) {
  if (!run.mapOpen) return;
  ++numbers.oldNumber;
  if (run.reorder) return noteReorder(run, numbers.oldNumber, true);
  writeMapLine(run, numbers.oldNumber, 0);
}

// A record of the group, by the operation.
void handleGroupRecord(Run& run, const SectionParameters& section, Numbering& numbers) {
  bool see = isSeeObject(section.kind, run.record.bytes());
  switch (run.operation) {
    case OperationCode::Move:
    case OperationCode::MoveAll:
      if (see) return keep(run, numbers);
      moveRecord(run, section.kind);
      return writeRecord(run);
    case OperationCode::Delete:
      if (see && !run.selection.selected(kSeeObjectsEntry)) return keep(run, numbers);
      return removeFromSection(run, numbers);
    case OperationCode::Copy:
      if (see) return keep(run, numbers);
      // The CUT file receives the record as read, before the destination's
      // rule for VORs changes it.
      writeCutRecord(run);
      return writeRecord(run);
    case OperationCode::Cut:
      if (see) return keep(run, numbers);
      writeCutRecord(run);
      return removeFromSection(run, numbers);
    default:
      return keep(run, numbers);
  }
}

void handleSourceRecord(Run& run, const SectionParameters& section, Numbering& numbers) {
  showProgress(run, section);
  bool objects = section.kind == SectionKind::Objects;
  if (objects) {
    countObjectType(run);
    if (isMarkerRecord(run)) {
      if (run.saveMarkers) writeRecord(run);
      return;
    }
  }
  bool selected =
      run.selection.selected(section.selectionEntry) && (!objects || objectTypeSelected(run));
  if (!selected) return keep(run, numbers);
  scenery::Location location = scenery::recordLocation(section.kind, run.record.bytes());
  if (!insideGroup(run, location.u, location.v)) return keep(run, numbers);
  handleGroupRecord(run, section, numbers);
}

// The CUT file's records of the section, before the source's.
void pasteSection(Run& run, const SectionParameters& section, Numbering& numbers) {
  run.cutReader.seek(run.cutHeader.sectionOffset(section.kind));
  bool objects = section.kind == SectionKind::Objects;
  while (readCutRecord(run)) {
    showProgress(run, section);
    if (objects) {
      countObjectType(run);
      if (!objectTypeSelected(run)) continue;
    }
    pasteLocation(run, section.kind);
    if (run.mapOpen) writeMapLine(run, 0, ++numbers.newNumber);
  }
}

// The offset at which the next section starts: the entry of the section
// after this one, or after Objects the file's end offset.
void storeNextOffset(scenery::SceneryHeader& header, SectionKind kind, std::uint16_t position) {
  if (kind == SectionKind::Objects)
    header.setEndOffset(position);
  else
    header.setSectionOffset(static_cast<SectionKind>(static_cast<int>(kind) + 1), position);
}

}  // namespace

void processSection(Run& run, const SectionParameters& section) {
  bool navaids = section.kind == SectionKind::Navaids;
  if (navaids) run.navaidsPass = true;
  run.source.seek(run.sourceHeader.sectionOffset(section.kind));
  showMessage(run.screen, section.message);
  if (run.mapOpen) writeMapSectionHead(run, section.kind);
  Numbering numbers;
  if (run.operation == OperationCode::Paste && run.selection.selected(section.selectionEntry))
    pasteSection(run, section, numbers);
  while (readRecord(run)) handleSourceRecord(run, section, numbers);
  writeEndByte(run);
  if (run.isCopyOrCut()) writeCutEndByte(run);
  if (run.reorder && run.mapOpen) writeReorderMap(run, numbers.oldNumber);
  if (navaids) run.navaidsPass = false;
}

void runSectionPass(Run& run) {
  for (const SectionParameters& section : kSectionParameters) {
    processSection(run, section);
    storeNextOffset(run.workingHeader, section.kind, run.destination.position());
    if (run.isCopyOrCut()) storeNextOffset(run.cutHeader, section.kind, cutPosition(run));
  }
}

}  // namespace keldrin
