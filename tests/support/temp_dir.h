// A scoped temporary directory for tests that touch the disk, removed with
// everything in it when the test ends, also when an assertion fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace scenery::testing {

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The names of the files in the directory, sorted.
  std::vector<std::string> fileNames() const;

 private:
  std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);

// Changes the working directory for the lifetime of the object.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& path);
  ~ScopedWorkingDirectory();

 private:
  std::filesystem::path previous_;
};

}  // namespace scenery::testing
