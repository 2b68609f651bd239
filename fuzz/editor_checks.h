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
};

// An empty string when every promise holds, or when the run is one these
// checks do not judge exactly (an object type or section left out, a
// source with structural problems); else the first promise broken.
std::string finishedRunFault(const fuzzing::EditorCase& c, const EditorOutputs& outputs);

}  // namespace fuzz
