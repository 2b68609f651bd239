// The file a run reads, opened and locked for the whole run, so that a
// second run on the same file is refused at once instead of losing one of
// the two results.
#pragma once

#include <string>

#include "files/file_system.h"

namespace files {

// Opens the regular file at `name` (already resolved: no symbolic link)
// and takes an exclusive lock on it without waiting. After the lock is
// taken the name must still lead to the file opened: a run that finished
// meanwhile has put a new file there, which is opened again, once.
// 0 with the descriptor and its status; EWOULDBLOCK when another run holds
// the lock; kKeptChanging; EISDIR, kNotRegularFile or the open's error.
[[nodiscard]] int openLocked(FileSystem& system, const Entry& name, int& fd, FileStatus& status);

}  // namespace files
