// A file system for tests whose relative names lead into a directory of
// their own instead of the working directory, so that a test runs the
// editor on its files without changing the directory of the whole process.
// Absolute names, and the targets of symbolic links, are left as they are.
#pragma once

#include <filesystem>
#include <string>

#include "files/file_system.h"

namespace scenery::testing {

class RootedFileSystem final : public files::FileSystem {
 public:
  RootedFileSystem(std::filesystem::path root, files::FileSystem& real)
      : root_(std::move(root)), real_(real) {}

  int openForReading(const std::string& path, int& fd) override;
  int createExclusive(const std::string& path, mode_t mode, int& fd) override;
  int createUnnamed(const std::string& directory, mode_t mode, int& fd) override;
  int openDirectory(const std::string& path, int& fd) override;
  int read(int fd, files::MutableBytes into, std::size_t& done) override;
  int write(int fd, files::Bytes data, std::size_t& done) override;
  int seek(int fd, off_t offset) override;
  int sync(int fd) override;
  int close(int fd) override;
  int duplicate(int fd, int& copy) override;
  int status(int fd, struct stat& into) override;
  int linkStatus(const std::string& path, struct stat& into) override;
  int readLink(const std::string& path, std::string& target) override;
  int rename(const std::string& from, const std::string& to) override;
  int exchange(const std::string& first, const std::string& second) override;
  int link(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int lock(int fd) override;
  int changeMode(int fd, mode_t mode) override;
  int changeOwner(int fd, uid_t owner, gid_t group) override;
  int randomBytes(files::MutableBytes into) override;
  std::size_t writeBufferSize() const override { return real_.writeBufferSize(); }

 private:
  std::string in(const std::string& path) const;

  std::filesystem::path root_;
  files::FileSystem& real_;
};

}  // namespace scenery::testing
