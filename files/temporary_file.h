// Fresh files for outputs: created exclusively under a random name beside
// the file they will replace, never through a link and never over a file
// that exists, or without any name where only the run reads them back.
#pragma once

#include <string>
#include <string_view>

#include "files/file_system.h"

namespace files {

// How many names are tried before a create gives up; a collision of random
// names is rare, so only a hostile directory exhausts this.
constexpr int kTemporaryNameTries = 64;

// A name for a temporary beside `target`: in its directory, ".", the
// target's last component (cut to leave room) and "." with random letters.
[[nodiscard]] int temporaryNameBeside(FileSystem& system, const Entry& target, Entry& name);

// Creates a new file beside `target`, read and write, with `mode` (less
// the umask); a name that exists is never opened, another is tried.
[[nodiscard]] int createTemporaryBeside(FileSystem& system, const Entry& target, Permissions mode,
                                        int& fd, Entry& name);

// Whether createUnnamed failed for want of unnamed files: systems without
// O_TMPFILE say so in several ways; older kernels take the flag for
// O_DIRECTORY.
[[nodiscard]] bool noUnnamedFiles(int error);

// A file without a name in `directory`, for the run to read back: O_TMPFILE
// (asked for as "(unnamed)" there), or where there is none a temporary
// named as one for `forName` is, unlinked at once.
[[nodiscard]] int createUnnamedIn(FileSystem& system, const Entry& directory, Permissions mode,
                                  int& fd, std::string_view forName = "unnamed");

// Names the unnamed file open at fd with a fresh temporary name beside
// `target`, another tried while one exists.
[[nodiscard]] int nameUnnamedBeside(FileSystem& system, int fd, const Entry& target, Entry& name);

// Whether `name` is one that temporaryNameBeside makes for `target` (a
// last component).
[[nodiscard]] bool isTemporaryNameOf(std::string_view name, std::string_view target);

// Whether `name` has the shape of a name temporaryNameBeside makes for
// some target: a look at a few bytes, to pass over a folder's other files.
[[nodiscard]] bool hasTemporaryShape(std::string_view name);

}  // namespace files
