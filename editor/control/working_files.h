// The files of a run: the scenery file is only read; each pass writes a new
// file beside it, and only a pass that ended without failure puts the new
// file in place, keeping the old one as ".BAK". Every fatal failure ends in
// abortRun, which removes what the pass was writing.
#pragma once

#include <string>

#include "editor/control/run_state.h"

namespace keldrin {

// The names of a run, from the scenery file name as given or typed.
FileNames deriveFileNames(const std::string& given);

// Opens the source and a new, empty destination and shows the source name.
void openWorkingFiles(Run& run, const std::string& given);
// Before a Reorder's second pass: the intermediate file as source, a new
// destination and the temporary cut file as the CUT file to read.
void reopenForPaste(Run& run);
// After a pass: the deletes and renames that put the new file in place.
void finishFiles(Run& run);
// Closes and deletes what the pass was writing; ends the run with status 1.
[[noreturn]] void abortRun(Run& run);
// Clears the screen and abandons the run: <ESC>, the end of the input or an
// interrupting signal.
[[noreturn]] void abandonRun(Run& run);
// Ends the run at once with the status, without touching any file.
[[noreturn]] void endRun(int status);

// Refuses a working file that is the scenery file itself, or another
// working file being written (compared as files, so a link counts): the
// message, then the run ends, removing what was created.
void refuseSameFile(Run& run, const std::string& workingFile, const std::string& other);

// Whether two names lead to one file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace keldrin
