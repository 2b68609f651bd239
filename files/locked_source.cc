/*
 * Opens a file, locks it, then compares the name's identity with the opened file's, because a
 * rename between open and lock would leave the lock on a file the name has left. The caller owns a
 * descriptor only when 0 is returned.
 */
#include "files/locked_source.h"

#include <cerrno>

#include "files/errors.h"
#include "files/file_identity.h"
#include "files/input_file.h"

namespace files {
namespace {

// Locks the file opened and tells whether the name still leads to it.
int lockAndCheck(FileSystem& system, const Entry& name, int fd, const FileStatus& opened,
                 bool& stillNamed) {
  stillNamed = false;
  if (int error = system.lock(fd)) return error;
  FileStatus named;
  int error = system.linkStatus(name, named);
  // A vanished name is no error here: stillNamed stays false, and openLocked() closes the file and
  // uses up an attempt.
  if (error == ENOENT) return 0;
  stillNamed = error == 0 && FileIdentity::of(named).sameFile(FileIdentity::of(opened));
  return error;
}

}  // namespace

int openLocked(FileSystem& system, const Entry& name, int& fd, FileStatus& status) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (int error = openRegularFile(system, name, fd, status)) return error;
    bool stillNamed = false;
    int error = lockAndCheck(system, name, fd, status, stillNamed);
    if (error == 0 && stillNamed) return 0;
    ignoreError(system.close(fd));  // only opened and locked
    fd = -1;
    if (error != 0) return error;
  }
  return kKeptChanging;
}

}  // namespace files
