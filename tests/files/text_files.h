// Text in and out of the files of the file tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "tests/support/temp_dir.h"

namespace files::testing {

inline std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline Bytes bytesIn(const std::string& text) {
  return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

inline void writeText(const std::string& path, const std::string& text) {
  scenery::testing::writeFile(path, bytesOf(text));
}

}  // namespace files::testing
