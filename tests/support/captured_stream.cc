/*
 * Gives tests a FILE* whose contents can be read back while it is still open, kept in a temporary
 * file on Windows and in a growing memory buffer elsewhere.
 */
#include "tests/support/captured_stream.h"

#include <stdio.h>
#include <stdlib.h>

#include <stdexcept>

namespace scenery::testing {

#ifdef _WIN32
CapturedStream::CapturedStream() : stream_(std::fopen((dir_ / "stream").string().c_str(), "w+b")) {
  if (stream_ == nullptr) throw std::runtime_error("cannot open a capturing stream");
}

CapturedStream::~CapturedStream() {
  std::fclose(stream_);
}

std::string CapturedStream::text() {
  if (std::fflush(stream_) != 0) throw std::runtime_error("flush of a capturing stream failed");
  return readText(dir_ / "stream");
}
#else
CapturedStream::CapturedStream() : stream_(open_memstream(&data_, &size_)) {
  if (stream_ == nullptr) throw std::runtime_error("open_memstream failed");
}

CapturedStream::~CapturedStream() {
  std::fclose(stream_);
  // The buffer from open_memstream belongs to the caller. It is freed after fclose, which may
  // still write to it.
  free(data_);
}

// data_ and size_ are only current after a flush or close.
std::string CapturedStream::text() {
  if (std::fflush(stream_) != 0) throw std::runtime_error("flush of a memory stream failed");
  return std::string(data_, size_);
}
#endif

}  // namespace scenery::testing
