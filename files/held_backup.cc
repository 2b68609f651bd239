/*
 * Finishes what a killed undo left: looks for the held name, then either renames it back or
 * removes it as a spare.
 */
#include "files/held_backup.h"

#include <cerrno>

#include "files/file_identity.h"

namespace files {

std::string heldBackupName(std::string_view backup) {
  return ".undo." + std::string(backup);
}

int putBackHeldBackup(FileSystem& system, const Folder& folder, const std::string& backup,
                      bool& putBack) {
  putBack = false;
  const Entry held = folder.entry(heldBackupName(backup));
  const Entry backupEntry = folder.entry(backup);
  FileStatus heldStatus;
  int error = system.linkStatus(held, heldStatus);
  if (error == ENOENT) return 0;
  if (error != 0) return error;
  if (!heldStatus.isRegular()) return 0;
  putBack = true;
  // Killed right after holding it, the undo left the backup a second name.
  FileStatus backupStatus;
  // Two names of one file need the unlink: a POSIX rename between them does nothing and reports
  // success, so the held name would stay.
  if (system.linkStatus(backupEntry, backupStatus) == 0 &&
      FileIdentity::of(backupStatus).sameFile(FileIdentity::of(heldStatus)))
    return system.unlink(held);
  return system.rename(held, backupEntry);
}

}  // namespace files
