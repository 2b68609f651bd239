// Which file a name leads to, and whether it is still the file read: the
// device and file id say which file; the size, the modification time and
// the status-change time whether it was written since (the last moves on
// with every write, whatever the modification time is set back to).
#pragma once

#include <cstdint>
#include <string>

#include "files/file_system.h"

namespace files {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t fileId = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::int64_t changedNanoseconds = 0;

  static FileIdentity of(const FileStatus& status);
  [[nodiscard]] bool sameFile(const FileIdentity& other) const {
    return device == other.device && fileId == other.fileId;
  }
  [[nodiscard]] bool unchanged(const FileIdentity& other) const;
};

// How many symbolic links are followed before a name counts as a loop.
constexpr int kMaxLinkHops = 40;

// The name a chain of symbolic links at `name` ends in, each relative
// target taken from the directory of the link holding it; `name` itself
// when it is no link. A link to nothing resolves to the name it leads to.
[[nodiscard]] int resolveLinks(FileSystem& system, const std::string& name, std::string& resolved);

// 0 when `name` still leads to the file read, unchanged; kChangedSinceRead
// when it leads to another file or the file changed; else the error.
[[nodiscard]] int checkUnchanged(FileSystem& system, const Entry& name, const FileIdentity& read);

}  // namespace files
