#include "tests/lister/listing_capture.h"

#include <stdio.h>
#include <stdlib.h>

#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace lister::testing {
namespace {

// A FILE* that writes into memory.
class MemoryStream {
 public:
  MemoryStream() : stream_(open_memstream(&data_, &size_)) {
    if (stream_ == nullptr) throw std::runtime_error("open_memstream failed");
  }
  ~MemoryStream() {
    if (stream_ != nullptr) fclose(stream_);
    free(data_);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  FILE* stream() { return stream_; }
  std::string text() {
    if (fflush(stream_) != 0) throw std::runtime_error("flush of a memory stream failed");
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* stream_;
};

}  // namespace

const std::string kSeparator = std::string(76, '=') + "\n";

Listed listNamed(const char* fileName, DescriptionBytes description) {
  MemoryStream out;
  MemoryStream err;
  Listed listed;
  listed.status = listScenery(fileName, out.stream(), err.stream(), description);
  listed.out = out.text();
  listed.err = err.text();
  return listed;
}

Listed listFile(const scenery::testing::ByteVector& file, DescriptionBytes description) {
  scenery::testing::ScopedTempDir dir;
  scenery::testing::writeFile(dir / "TEST.SC1", file);
  scenery::testing::ScopedWorkingDirectory inDir(dir.path());
  return listNamed("TEST.SC1", description);
}

Written capture(const std::function<int(std::FILE*)>& write) {
  MemoryStream out;
  Written written;
  written.status = write(out.stream());
  written.text = out.text();
  return written;
}

std::string sectionLines(const std::string& listing, scenery::SectionKind section) {
  const scenery::SectionLayout& layout = scenery::sectionLayout(section);
  std::string title = "[" + std::to_string(layout.number) + "] " + layout.name + ":\n";
  std::size_t start = listing.find(title);
  if (start == std::string::npos) return "";
  start += title.size();
  std::size_t end = listing.find(kSeparator, start);
  if (end == std::string::npos) return "";
  return listing.substr(start, end - start);
}

}  // namespace lister::testing
