// The file system of the running system. Built with SCENERY_POSIX_FALLBACKS
// it reports the Linux-only calls (O_TMPFILE, renameat2, linking an open
// file, getrandom) as missing, so the portable paths above it are taken.
#pragma once

#include <cstdint>

#include "files/file_system.h"
#include "files/system_file_system.h"

namespace files {

class PosixFileSystem : public FileSystem {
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

 private:
  // Whether procfs shows the process's descriptors, so that an open file
  // can be named: looked at once, at the first unnamed file.
  enum class Procfs : std::uint8_t { NotLooked, Present, Missing };
  [[maybe_unused]] Procfs procfs_ = Procfs::NotLooked;
};

// Whether this build takes the portable paths only.
constexpr bool kPosixFallbacksOnly =
#ifdef SCENERY_POSIX_FALLBACKS
    true;
#else
    false;
#endif

}  // namespace files
