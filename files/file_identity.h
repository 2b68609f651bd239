// Which file a name leads to, and whether it is still the file read: the
// device and inode say which file, the size and modification time whether
// it was written since.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string>

#include "files/file_system.h"

namespace files {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  static FileIdentity of(const struct stat& status);
  bool sameFile(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  bool unchanged(const FileIdentity& other) const;
};

// How many symbolic links are followed before a name counts as a loop.
constexpr int kMaxLinkHops = 40;

// The name a chain of symbolic links at `name` ends in, each relative
// target taken from the directory of the link holding it; `name` itself
// when it is no link. A link to nothing resolves to the name it leads to.
int resolveLinks(FileSystem& system, const std::string& name, std::string& resolved);

// 0 when `name` still leads to the file read, unchanged; kChangedSinceRead
// when it leads to another file or the file changed; else the error.
int checkUnchanged(FileSystem& system, const std::string& name, const FileIdentity& read);

}  // namespace files
