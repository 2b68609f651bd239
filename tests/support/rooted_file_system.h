// A file system for tests whose relative names lead into a directory of
// their own instead of the working directory, so that a test runs the
// editor on its files without changing the directory of the whole process.
// Absolute names, names in a directory opened through it, and the targets
// of symbolic links are left as they are.
#pragma once

#include <filesystem>
#include <string>

#include "files/forwarding_file_system.h"

namespace scenery::testing {

class RootedFileSystem final : public files::ForwardingFileSystem {
 public:
  RootedFileSystem(std::filesystem::path root, files::FileSystem& real)
      : ForwardingFileSystem(real), root_(std::move(root)) {}

  int openForReading(const files::Entry& path, int& fd) override;
  int createExclusive(const files::Entry& path, files::Permissions mode, int& fd) override;
  int createUnnamed(const files::Entry& target, files::Permissions mode, int& fd) override;
  int openDirectory(const files::Entry& path, int& fd) override;
  int linkStatus(const files::Entry& path, files::FileStatus& into) override;
  int readLink(const files::Entry& path, std::string& target) override;
  int listNames(const files::Entry& directory, std::vector<std::string>& names) override;
  int rename(const files::Entry& from, const files::Entry& to) override;
  int exchange(const files::Entry& first, const files::Entry& second) override;
  int link(const files::Entry& from, const files::Entry& to) override;
  int unlink(const files::Entry& path) override;

 private:
  // Names in a directory opened before are left as they are.
  files::Entry in(const files::Entry& entry) const;

  std::filesystem::path root_;
};

}  // namespace scenery::testing
