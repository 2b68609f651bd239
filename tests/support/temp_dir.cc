/*
 * Gives tests a uniquely named directory, whole-file reading and writing, and a temporary change
 * of working directory. Constructors and file helpers throw on failure, whereas the destructors
 * discard errors, because an exception leaving a destructor would end the process. Declare a
 * ScopedWorkingDirectory after the ScopedTempDir it enters, so that the process leaves the
 * directory before it is removed.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace scenery::testing {

#ifdef _WIN32
// Windows has no mkdtemp: a random name is tried until a directory of that
// name is made, which fails when one exists, so that no two tests share one.
ScopedTempDir::ScopedTempDir() {
  std::random_device random;
  std::mt19937_64 names(
      (static_cast<std::uint64_t>(random()) << 32) ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // The mask keeps 48 bits, which are exactly 12 hex digits; with the 13-character prefix and
    // the terminator that makes 26 of the 32 bytes.
    std::snprintf(name, sizeof name, "scenery-test-%012llx",
                  static_cast<unsigned long long>(names() & 0xffffffffffffULL));
    std::filesystem::path candidate = std::filesystem::temp_directory_path() / name;
    // Returns false when the directory already exists, which leads to another attempt; other
    // errors throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary directory could be made");
}
#else
ScopedTempDir::ScopedTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "scenery-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer, and pattern holds
  // the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = std::filesystem::path(pattern);
}
#endif

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  // Entries cannot be deleted from a directory without write permission, so the owner's rights are
  // restored first in case a test removed them.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScopedTempDir::fileNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Stream buffer iterators deliver raw bytes without skipping whitespace; an empty file gives an
  // empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string readText(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes = readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::filesystem::path& path)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace scenery::testing
