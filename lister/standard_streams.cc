#include "lister/standard_streams.h"

namespace lister {

// POSIX streams are binary already.
void useBinaryStandardStreams() {}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::FILE* openBytesAsFile(std::vector<std::uint8_t>& bytes) {
  // A buffer of one byte more, so that even empty input has one to open.
  bytes.push_back(0);
  std::FILE* in = fmemopen(bytes.data(), bytes.size() - 1, "rb");
  bytes.pop_back();
  return in;
}

}  // namespace lister
