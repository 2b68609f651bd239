// The file system of the running system. Built with SCENERY_POSIX_FALLBACKS
// it reports the Linux-only calls (O_TMPFILE, renameat2, linking an open
// file, getrandom) as missing, so the portable paths above it are taken.
#pragma once

#include "files/file_system.h"

namespace files {

class PosixFileSystem : public FileSystem {
 public:
  int openForReading(const Entry& path, int& fd) override;
  int createExclusive(const Entry& path, Permissions mode, int& fd) override;
  int createUnnamed(const Entry& target, Permissions mode, int& fd) override;
  int openDirectory(const Entry& path, int& fd) override;
  int read(int fd, MutableBytes into, std::size_t& done) override;
  int write(int fd, Bytes data, std::size_t& done) override;
  int seek(int fd, std::uint64_t offset) override;
  int sync(int fd) override;
  int close(int fd) override;
  int duplicate(int fd, int& copy) override;
  int status(int fd, FileStatus& into) override;
  int linkStatus(const Entry& path, FileStatus& into) override;
  int readLink(const Entry& path, std::string& target) override;
  int rename(const Entry& from, const Entry& to) override;
  int exchange(const Entry& first, const Entry& second) override;
  int link(const Entry& from, const Entry& to) override;
  int unlink(const Entry& path) override;
  int linkOpenFile(int fd, const Entry& to) override;
  int listNames(const Entry& directory, std::vector<std::string>& names) override;
  Permissions newFilePermissions() override;
  int lock(int fd) override;
  int changeMode(int fd, Permissions mode) override;
  int changeOwner(int fd, std::optional<UserId> user, std::optional<GroupId> group) override;
  int randomBytes(MutableBytes into) override;
};

// The one instance the programs pass down.
FileSystem& systemFileSystem();

// Whether this build takes the portable paths only.
constexpr bool kPosixFallbacksOnly =
#ifdef SCENERY_POSIX_FALLBACKS
    true;
#else
    false;
#endif

}  // namespace files
