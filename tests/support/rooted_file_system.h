// A file system for tests whose relative names lead into a directory of
// their own instead of the working directory, so that a test runs the
// editor on its files without changing the directory of the whole process.
// Absolute names, and the targets of symbolic links, are left as they are.
#pragma once

#include <filesystem>
#include <string>

#include "files/forwarding_file_system.h"

namespace scenery::testing {

class RootedFileSystem final : public files::ForwardingFileSystem {
 public:
  RootedFileSystem(std::filesystem::path root, files::FileSystem& real)
      : ForwardingFileSystem(real), root_(std::move(root)) {}

  int openForReading(const std::string& path, int& fd) override;
  int createExclusive(const std::string& path, files::Permissions mode, int& fd) override;
  int createUnnamed(const std::string& directory, files::Permissions mode, int& fd) override;
  int openDirectory(const std::string& path, int& fd) override;
  int linkStatus(const std::string& path, files::FileStatus& into) override;
  int readLink(const std::string& path, std::string& target) override;
  int rename(const std::string& from, const std::string& to) override;
  int exchange(const std::string& first, const std::string& second) override;
  int link(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;

 private:
  std::string in(const std::string& path) const;

  std::filesystem::path root_;
};

}  // namespace scenery::testing
