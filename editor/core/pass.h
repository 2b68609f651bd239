// One pass over the source: the record buffer every read and write goes
// through, the three header copies, the group, and the pass's files. A
// Reorder makes two passes, each with a Pass of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "editor/core/pass_inputs.h"
#include "editor/core/pass_outputs.h"
#include "files/file_system.h"
#include "scenery/group.h"
#include "scenery/layout.h"
#include "scenery/markers.h"
#include "scenery/record_stream.h"

namespace keldrin {

struct Pass {
  // `buffer` is the run's record buffer, which its passes take in turn.
  Pass(files::FileSystem& system, files::LeftoverTemporaries& leftovers,
       scenery::RecordBuffer& buffer)
      : record(buffer), inputs(system, buffer), outputs(system, buffer, leftovers) {}
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  scenery::RecordBuffer& record;
  scenery::SceneryHeader sourceHeader;   // as read; its offsets lead the reads
  scenery::SceneryHeader workingHeader;  // the new file's, offsets set as sections are written
  scenery::SceneryHeader cutHeader;      // read under Paste, written under Copy and Cut
  scenery::MarkerSet markers;
  scenery::Group group;
  PassInputs inputs;
  PassOutputs outputs;
};

// What the pass does with a record it read: each ends in one of these.
enum class RecordFate : std::uint8_t {
  Kept,           // written unchanged (a marker kept with the markers too)
  Moved,          // written at its new place
  Deleted,        // left out
  Copied,         // written to the CUT file and kept
  Cut,            // written to the CUT file and left out
  Pasted,         // read from the CUT file and written
  MarkerDropped,  // a marker record left out with the markers
};
inline constexpr std::size_t kRecordFateCount = 7;
// How many records of a section met each fate, indexed by RecordFate.
using FateCounts = std::array<std::uint32_t, kRecordFateCount>;

// What a pass shows while it runs: each section's message, and the count of
// the records read of each section and each object type; and, for whoever
// wants it, what became of the records of each section.
class PassProgress {
 public:
  virtual ~PassProgress() = default;
  virtual void sectionStarted(const char* message) = 0;
  // `entry` is the section's entry in the selection.
  virtual void recordRead(int entry) = 0;
  // `type` counts from 0 for type A.
  virtual void objectTypeRead(int type) = 0;
  // Whether recordRead() and objectTypeRead() are wanted at all; asked
  // once a pass, so that a progress that shows no counts is not told of
  // every record.
  virtual bool countsReads() const { return true; }
  // Told once the section's records are all written.
  virtual void sectionFates(scenery::SectionKind, const FateCounts&) {}
};

}  // namespace keldrin
