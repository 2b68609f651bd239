// The editor's record-level reads of the source and writes of the
// destination. Each either succeeds or ends the run with the message and
// site number of the operation that failed.
#pragma once

#include <cstdint>

#include "editor/control/run_state.h"

namespace keldrin {

// 42 bytes into the sourceHeader.
void readHeader(Run& run);
// The 31-byte description text at the sourceHeader's descriptionOffset,
// into the record buffer.
void readDescription(Run& run);
// The next record into the record buffer; false at the section's end byte.
bool readRecord(Run& run);
// The sourceHeader at the destination's current position.
void writeHeader(Run& run);
// The description text from the record buffer.
void writeDescription(Run& run);
// The record in the buffer; in the Navaids section a VOR's u is stored in
// whole units first.
void writeRecord(Run& run);
void writeEndByte(Run& run);
// The destination offset at which the next byte will be written.
inline std::uint16_t outputPosition(const Run& run) {
  return run.destination.position();
}

}  // namespace keldrin
