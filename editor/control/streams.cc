#include "editor/control/streams.h"

#include "editor/control/interrupt.h"
#include "editor/control/working_files.h"

namespace keldrin {

using scenery::SectionKind;

void readHeader(Run& run) {
  run.source.readHeader(run.sourceHeader);
}

void readDescription(Run& run) {
  run.source.readDescription(run.sourceHeader.descriptionOffset());
}

bool readRecord(Run& run) {
  // An interrupting signal abandons the run between two records.
  if (interruptRequested()) abandonRun(run);
  return run.source.readRecord();
}

void writeHeader(Run& run) {
  // The written file holds its description at 42 and its first section at
  // 73, whatever shape the source had; the sourceHeader itself keeps the
  // source's offsets, which the reads still need.
  scenery::SceneryHeader written = run.sourceHeader;
  written.setDescriptionOffset(scenery::kStandardDescriptionOffset);
  written.setSectionOffset(SectionKind::Navaids, scenery::kStandardNavaidsOffset);
  run.destination.writeHeader(written);
}

void writeDescription(Run& run) {
  run.destination.writeDescription(run.record.bytes());
}

void writeRecord(Run& run) {
  scenery::MutableBytes bytes = run.record.bytes();
  if (run.navaidsPass && scenery::navaidKind(bytes) == scenery::kNavaidVor) {
    const auto& navaids = scenery::sectionLayout(SectionKind::Navaids);
    scenery::putLe32(bytes, navaids.uAt, scenery::wholeUnits(scenery::getLe32(bytes, navaids.uAt)));
  }
  run.destination.writeRecord();
}

void writeEndByte(Run& run) {
  run.destination.writeEndByte();
}

}  // namespace keldrin
