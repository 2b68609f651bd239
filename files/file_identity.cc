/*
 * Turns a file's status into an identity to compare, and walks symbolic links by asking for each
 * name's own status, one hop at a time.
 */
#include "files/file_identity.h"

#include <cerrno>

#include "files/errors.h"
#include "files/paths.h"

namespace files {

FileIdentity FileIdentity::of(const FileStatus& status) {
  return {status.device, status.fileId, status.size, status.modifiedNanoseconds,
          status.changedNanoseconds};
}

bool FileIdentity::unchanged(const FileIdentity& other) const {
  return sameFile(other) && size == other.size &&
         modifiedNanoseconds == other.modifiedNanoseconds &&
         changedNanoseconds == other.changedNanoseconds;
}

int resolveLinks(FileSystem& system, const std::string& name, std::string& resolved) {
  resolved = name;
  // Forty links pass: the look at hops 40 can still find the end of the chain, but a forty-first
  // link ends in ELOOP.
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    FileStatus status;
    int error = system.linkStatus(resolved, status);
    if (error == ENOENT && hops > 0) return 0;  // a dangling link's target
    if (error != 0) return error;
    if (!status.isSymbolicLink()) return 0;
    std::string target;
    if ((error = system.readLink(resolved, target)) != 0) return error;
    resolved = isAbsolute(target) ? target : besideIn(directoryOf(resolved), target);
  }
  return ELOOP;
}

int checkUnchanged(FileSystem& system, const Entry& name, const FileIdentity& read) {
  FileStatus status;
  int error = system.linkStatus(name, status);
  // A missing name counts as a change, since the file was there when read; a symbolic link put in
  // its place differs by its own file id.
  if (error == ENOENT) return kChangedSinceRead;
  if (error != 0) return error;
  return FileIdentity::of(status).unchanged(read) ? 0 : kChangedSinceRead;
}

}  // namespace files
