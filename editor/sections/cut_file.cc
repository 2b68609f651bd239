/*
 * Passes each step of writing or reading a CUT file on to the run's cutWriter or cutReader, fixing
 * the header's offsets on the way out and checking for an interrupt before each record read.
 */
#include "editor/sections/cut_file.h"

#include "editor/control/interrupt.h"
#include "editor/control/working_files.h"

namespace keldrin {

static_assert(sizeof kCutDescription == scenery::kDescriptionSize);

void writeCutHeader(Run& run) {
  // Like the destination, the CUT file holds its description at 42 and its
  // first section at 73.
  scenery::SceneryHeader written = run.cutHeader;
  // Set on a copy, so run.cutHeader keeps the offsets it had.
  written.setDescriptionOffset(scenery::kStandardDescriptionOffset);
  written.setSectionOffset(scenery::SectionKind::Navaids, scenery::kStandardNavaidsOffset);
  run.cutWriter.writeHeader(written);
}

void writeCutDescription(Run& run) {
  run.cutWriter.writeDescription(scenery::Bytes(
      reinterpret_cast<const std::uint8_t*>(kCutDescription), sizeof kCutDescription));
}

void writeCutRecord(Run& run) {
  run.cutWriter.writeRecord();
}

void writeCutEndByte(Run& run) {
  run.cutWriter.writeEndByte();
}

void readCutHeader(Run& run) {
  run.cutReader.readHeader(run.cutHeader);
}

bool readCutRecord(Run& run) {
  // Checked ahead of the read, so an interrupt takes effect between records.
  if (interruptRequested()) abandonRun(run);
  return run.cutReader.readRecord();
}

}  // namespace keldrin
