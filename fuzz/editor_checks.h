// What a finished editor run promises of the files it wrote, checked
// against the source's own bytes: the records of the group shifted,
// removed or written to the CUT file exactly, every other record's bytes
// untouched, the centre moved only when asked. Built without the fuzzer's
// coverage instrumentation, like the lister's checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/editor_case.h"
#include "scenery/given_group.h"

namespace fuzz {

struct EditorOutputs {
  std::vector<std::uint8_t> scenery;         // the new scenery file
  std::vector<std::uint8_t> cut;             // the CUT file of a Copy or Cut
  std::optional<scenery::GivenGroup> given;  // the group given as numbers
  std::optional<std::string> map;            // the MAP file, when one was made
  std::string sceneryName;                   // as the MAP file's title names it
};

// An empty string when every promise holds, or when the run is one these
// checks do not judge exactly (an object type or section left out, a
// source with structural problems); else the first promise broken.
std::string finishedRunFault(const fuzzing::EditorCase& c, const EditorOutputs& outputs);

// An empty string when the MAP file tells, line by line, what became of
// each numbered record of a source that reads cleanly: its lines are the
// documented forms, every old number of every section in order, and the
// new file's records (markers aside) are the source's at the numbers the
// lines give, whatever the selection. Else the first thing wrong.
std::string mapFault(const fuzzing::EditorCase& c, const EditorOutputs& outputs);

// An empty string when the diff of the backup and the new file, as --diff
// tells it, agrees with the run's summary: each section's record counts
// before and after, no more records added than pasted nor removed than
// deleted, cut or dropped, no more moved or reordered than the run moved
// (and the Navaids its writing rounds), the centre changed only by a Move
// All asked to move it, the description never. Else the first
// disagreement. Both files must be sound; another pair is not judged.
std::string diffFault(const fuzzing::EditorCase& c, const std::vector<std::uint8_t>& backup,
                      const std::vector<std::uint8_t>& now, const std::string& summary);

}  // namespace fuzz
