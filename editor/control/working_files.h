// The files of a run: the scenery file is only read, and locked for the
// whole run; each pass writes its outputs under temporary names, and only a
// pass that ended without failure puts them in place, keeping the old
// scenery file as ".BAK". The pass's outputs remove what they were writing
// when the run ends any other way.
#pragma once

#include <string>

#include "editor/control/run_context.h"
#include "files/file_system.h"

namespace keldrin {

// Opens and locks the source, creates the destination and shows the
// source's name.
void openWorkingFiles(RunContext& run, const std::string& given);
// Before a Reorder's second pass, a fresh Pass: the first pass's output as
// its source, its temporary cut file as the CUT file to read, and a new
// destination.
void reopenForPaste(RunContext& run);
// After the last pass: every output completed, the scenery checked to be
// the file read, and everything put in place; a step after the scenery's
// rename that failed becomes the run's warning.
void commitRun(RunContext& run);

// Refuses a working file that is the scenery file itself, or another
// working file being written (compared as files, so a link counts).
void refuseSameFile(files::FileSystem& system, const std::string& workingFile,
                    const std::string& other);

// Whether two names lead to one file.
bool sameFile(files::FileSystem& system, const std::string& a, const std::string& b);
// Whether `name` and `other` are two names of one existing file.
bool secondNameOf(files::FileSystem& system, const std::string& name, const std::string& other);

// What a run tells once on finding the state that a run killed between its
// backup and its last rename leaves: the backup a second name of the
// scenery, which is whole.
std::string interruptedRunNotice(const std::string& scenery);

}  // namespace keldrin
