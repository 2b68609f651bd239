// A scoped temporary directory for tests that touch the disk, removed with
// everything in it when the test ends, also when an assertion fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace scenery::testing {

// A path of a test's files that is also the name the file layer takes: a
// UTF-8 std::string. On Windows std::filesystem::path holds UTF-16 and
// becomes no std::string by itself.
class TestPath : public std::filesystem::path {
 public:
  TestPath() = default;
  TestPath(std::filesystem::path whole) : std::filesystem::path(std::move(whole)) {}

  operator std::string() const {
    std::u8string name = u8string();
    return std::string(name.begin(), name.end());
  }
  TestPath operator/(const std::filesystem::path& name) const {
    return TestPath(static_cast<const std::filesystem::path&>(*this) / name);
  }
};

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const TestPath& path() const { return path_; }
  TestPath operator/(const std::string& name) const { return path_ / name; }
  // The names of the files in the directory, sorted.
  std::vector<std::string> fileNames() const;

 private:
  TestPath path_;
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
