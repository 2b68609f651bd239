// The scenery lister: prints a scenery file as text, its description,
// centre and boundary and, section by section, one line per record with its
// number, position and, for navaids and objects, its kind.
#pragma once

#include <cstdio>

#include "command_line/exit_status.h"

namespace lister {

using command_line::kExitFailure;
using command_line::kExitSuccess;
using command_line::kExitUsage;

// How the bytes of the description text reach the listing.
enum class DescriptionBytes {
  Exact,  // copied unchanged: the listing goes to a file or a pipe
  // controls and what is not UTF-8 shown as \xNN (scenery/shown_text.h), the
  // file's name too: the listing goes to a terminal
  EscapeControls,
};

// Lists the scenery file `fileName` (the name as opened, extension included)
// to `out`; messages go to `err`. Returns the exit status: 1 when the file
// cannot be opened or its header read, or when a section is damaged (the
// other sections are still listed), else 0.
//
// Writes to `out` are not checked one by one: a failed write leaves the
// stream's error flag set, and the caller checks it when it flushes and
// closes `out`.
int listScenery(const char* fileName, std::FILE* out, std::FILE* err, DescriptionBytes description);

// The same for a file already open for reading, which it closes: `in` must
// be seekable, and `fileName` is the name the listing and messages give it.
int listOpenScenery(const char* fileName, std::FILE* in, std::FILE* out, std::FILE* err,
                    DescriptionBytes description);

}  // namespace lister
