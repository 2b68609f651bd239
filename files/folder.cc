/*
 * Keeps a directory open behind a shared handle, and remembers the path and status from its
 * opening so that later checks can compare the two.
 */
#include "files/folder.h"

#include <cerrno>

#include "files/errors.h"
#include "files/paths.h"

namespace files {

Folder::Handle::~Handle() {
  ignoreError(system.close(fd));  // a directory: nothing written to it
}

int Folder::open(const std::string& path) {
  close();
  path_ = path;
  int fd = -1;
  if (int error = system_.openDirectory(path, fd)) return error;
  if (int error = system_.status(fd, status_)) {
    ignoreError(system_.close(fd));  // a directory only looked at
    return error;
  }
  handle_ = std::make_shared<const Handle>(system_, fd);
  return 0;
}

int Folder::openSameAs(const Folder& other) {
  close();
  if (!other.isOpen()) return EBADF;
  path_ = other.path_;
  status_ = other.status_;
  handle_ = other.handle_;
  return 0;
}

void Folder::close() {
  // Drops only this folder's share: the descriptor closes when no other folder holds the handle,
  // and the path and status stay.
  handle_.reset();
}

std::string Folder::shown(std::string_view name) const {
  return besideIn(path_, name);
}

int Folder::checkStillAtPath() const {
  int fd = -1;
  int error = system_.openDirectory(path_, fd);
  // Other errors, such as EACCES, do not prove a replacement and are returned as they are.
  if (error == ENOENT || error == ENOTDIR) return kFolderReplaced;
  if (error != 0) return error;
  FileStatus now;
  error = system_.status(fd, now);
  ignoreError(system_.close(fd));  // only looked at
  if (error != 0) return error;
  // The times are left out: renames made in the directory move them on, while the device and file
  // id stay.
  return now.device == status_.device && now.fileId == status_.fileId ? 0 : kFolderReplaced;
}

bool Folder::sameAs(const Folder& other) const {
  return status_.device == other.status_.device && status_.fileId == other.status_.fileId;
}

int Folder::sync() const {
  int error = system_.sync(fd());
  // A directory that cannot be synced has nothing to force.
  return error == EINVAL || error == EROFS ? 0 : error;
}

}  // namespace files
