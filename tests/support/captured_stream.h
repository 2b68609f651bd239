// A C stream for tests to hand to code that writes to a FILE*, and read
// back whole afterwards.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "tests/support/temp_dir.h"

namespace scenery::testing {

class CapturedStream {
 public:
  CapturedStream();
  ~CapturedStream();
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  std::FILE* stream() { return stream_; }
  // Everything written to the stream so far.
  std::string text();

 private:
#ifdef _WIN32
  // Windows has no open_memstream: the stream writes to a file of a
  // directory of its own, read back whole.
  ScopedTempDir dir_;
#else
  char* data_ = nullptr;
  std::size_t size_ = 0;
#endif
  std::FILE* stream_;
};

}  // namespace scenery::testing
