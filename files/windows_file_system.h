// The file system of Windows, through the Win32 calls, behind the same
// interface as the POSIX one. Its descriptors are the C runtime's, each
// holding a Win32 handle, so that 0, 1 and 2 stay the standard streams.
//
// Where Win32 differs from POSIX:
// - There are no calls relative to a directory handle: a name in an open
//   folder is found under the folder's path as the system gives it now
//   (GetFinalPathNameByHandleW), after checking that this path still leads
//   to the folder opened. Folders are opened without FILE_SHARE_DELETE, so
//   that no one can move or remove them while a run holds them.
// - No unnamed files (createUnnamed is ENOTSUP), no exchange of two names
//   (ENOSYS), no naming of an open file (ENOSYS): the portable paths above
//   are taken.
// - Locks are mandatory on Windows: the lock is one byte far past the end
//   of any file, so that it never blocks a read of the file.
// - The read-only attribute stands for the owner's write bit: a file is
//   0444 or 0666, a folder 0777; there are no owners.
// - A device's name (CON, NUL, COM1...) in any component is refused, since
//   Windows would open the device in place of a file.
#pragma once

#include "files/file_system.h"
#include "files/system_file_system.h"

namespace files {

class WindowsFileSystem : public FileSystem {
 public:
  [[nodiscard]] int openForReading(const Entry& path, int& fd) override;
  [[nodiscard]] int createExclusive(const Entry& path, Permissions mode, int& fd) override;
  [[nodiscard]] int createUnnamed(const Entry& target, Permissions mode, int& fd) override;
  [[nodiscard]] int openDirectory(const Entry& path, int& fd) override;
  [[nodiscard]] int read(int fd, MutableBytes into, std::size_t& done) override;
  [[nodiscard]] int write(int fd, Bytes data, std::size_t& done) override;
  [[nodiscard]] int seek(int fd, std::uint64_t offset) override;
  [[nodiscard]] int sync(int fd) override;
  [[nodiscard]] int close(int fd) override;
  [[nodiscard]] int duplicate(int fd, int& copy) override;
  [[nodiscard]] int status(int fd, FileStatus& into) override;
  [[nodiscard]] int linkStatus(const Entry& path, FileStatus& into) override;
  [[nodiscard]] int readLink(const Entry& path, std::string& target) override;
  [[nodiscard]] int rename(const Entry& from, const Entry& to) override;
  [[nodiscard]] int exchange(const Entry& first, const Entry& second) override;
  [[nodiscard]] int link(const Entry& from, const Entry& to) override;
  [[nodiscard]] int unlink(const Entry& path) override;
  [[nodiscard]] int linkOpenFile(int fd, const Entry& to) override;
  [[nodiscard]] int listNames(const Entry& directory, std::vector<std::string>& names) override;
  int checkWritable(const Entry& directory) override;
  Permissions newFilePermissions() override;
  [[nodiscard]] int lock(int fd) override;
  [[nodiscard]] int changeMode(int fd, Permissions mode) override;
  [[nodiscard]] int changeOwner(int fd, std::optional<UserId> user,
                                std::optional<GroupId> group) override;
  [[nodiscard]] int randomBytes(MutableBytes into) override;
};

}  // namespace files
