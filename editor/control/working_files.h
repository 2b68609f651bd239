// The files of a run: the scenery file is only read; each pass writes a new
// file beside it, and only a pass that ended without failure puts the new
// file in place, keeping the old one as ".BAK". The pass's outputs remove
// what it was writing when the run ends any other way.
#pragma once

#include <string>

#include "editor/control/run_context.h"
#include "editor/core/pass_outputs.h"
#include "files/file_system.h"

namespace keldrin {

// Opens the source and a new, empty destination and shows the source name.
void openWorkingFiles(RunContext& run, const std::string& given);
// Before a Reorder's second pass, a fresh Pass: the intermediate file as
// source, a new destination and the temporary cut file as the CUT file to
// read.
void reopenForPaste(RunContext& run);
// Where the pass's destination goes when the pass is committed.
Placement placementOf(const RunPlan& plan);

// Refuses a working file that is the scenery file itself, or another
// working file being written (compared as files, so a link counts).
void refuseSameFile(files::FileSystem& system, const std::string& workingFile,
                    const std::string& other);

// Whether two names lead to one file.
bool sameFile(files::FileSystem& system, const std::string& a, const std::string& b);

}  // namespace keldrin
