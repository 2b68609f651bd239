// The CUT file, which carries a group between sceneries: laid out like a
// scenery file, with the group's records only and, in place of the centre,
// the reference point (the key point marker of the Copy or Cut). Its
// streams have the shape of the source's and destination's.
#pragma once

#include <cstdint>

#include "editor/control/run_state.h"

namespace keldrin {

// The 30 characters and the zero byte of every CUT file's description.
inline constexpr char kCutDescription[scenery::kDescriptionSize] = "KELDRIN .CUT Object Group     ";

void writeCutHeader(Run& run);
void writeCutDescription(Run& run);
void writeCutRecord(Run& run);
void writeCutEndByte(Run& run);
void readCutHeader(Run& run);
// The next CUT record into the record buffer; false at the section's end.
bool readCutRecord(Run& run);
inline std::uint16_t cutPosition(const Run& run) {
  return run.cutWriter.position();
}

}  // namespace keldrin
