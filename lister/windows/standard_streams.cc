// The standard streams on Windows: binary, so that listings, JSON and SVG
// end their lines with LF as on Linux, and standard input's bytes are read
// as they are.
#include "lister/standard_streams.h"

#include <fcntl.h>
#include <io.h>

namespace lister {

void useBinaryStandardStreams() {
  // _setmode fails only for a descriptor that is not open; a stream that
  // is not there is never written.
  for (std::FILE* stream : {stdin, stdout, stderr})
    static_cast<void>(_setmode(_fileno(stream), _O_BINARY));
}

// Windows has no fmemopen: the bytes go to a temporary file that the C
// runtime removes when it is closed.
std::FILE* openBytesAsFile(std::vector<std::uint8_t>& bytes) {
  std::FILE* in = std::tmpfile();
  if (in == nullptr) return nullptr;
  if (std::fwrite(bytes.data(), 1, bytes.size(), in) != bytes.size() || std::fflush(in) != 0 ||
      std::fseek(in, 0, SEEK_SET) != 0) {
    static_cast<void>(std::fclose(in));  // a temporary of ours, removed on close
    return nullptr;
  }
  return in;
}

}  // namespace lister
