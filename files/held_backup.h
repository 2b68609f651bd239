// Where the system cannot exchange two names in one step, an undo holds the
// backup under a fixed hidden name beside it while the scenery file takes
// the backup's name: ".undo." and the backup's name. Being fixed, the name
// is one the next run recognises; beginning with neither the scenery's nor
// the backup's name, it is none of the temporaries that a run removes as a
// killed run's leftovers. An undo killed before its last rename leaves the
// backup only there, and the next run on the scenery, holding its lock,
// puts it back, so that the undo is as if not begun.
#pragma once

#include <string>
#include <string_view>

#include "files/file_system.h"
#include "files/folder.h"

namespace files {

// The name (one component) the backup `backup` (one component) is held
// under during an undo.
std::string heldBackupName(std::string_view backup);

// For a caller that holds the scenery's lock: the backup held by a killed
// undo put back as `backup` (a name in `folder`), or its second name
// removed where the backup still is that file. `putBack` tells whether
// there was one. A name there that is no regular file is not the undo's
// and stays. Fails where the held file cannot be put back: it may be the
// only copy of the backup, and the run must not go on to replace that.
[[nodiscard]] int putBackHeldBackup(FileSystem& system, const Folder& folder,
                                    const std::string& backup, bool& putBack);

}  // namespace files
