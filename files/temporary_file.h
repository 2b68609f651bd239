// Fresh files for outputs: created exclusively under a random name beside
// the file they will replace, never through a link and never over a file
// that exists, or without any name where only the run reads them back.
#pragma once

#include <string>

#include "files/file_system.h"

namespace files {

// How many names are tried before a create gives up; a collision of random
// names is rare, so only a hostile directory exhausts this.
constexpr int kTemporaryNameTries = 64;

// A name for a temporary beside `target`: in its directory, ".", the
// target's last component (cut to leave room) and "." with random letters.
int temporaryNameBeside(FileSystem& system, const Entry& target, Entry& name);

// Creates a new file beside `target`, read and write, with `mode` (less
// the umask); a name that exists is never opened, another is tried.
int createTemporaryBeside(FileSystem& system, const Entry& target, Permissions mode, int& fd,
                          Entry& name);

// A file without a name in `directory`: O_TMPFILE, or where there is none a
// temporary created beside `directory`/x and unlinked at once.
int createUnnamedIn(FileSystem& system, const Entry& directory, Permissions mode, int& fd);

}  // namespace files
