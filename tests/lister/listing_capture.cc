/*
 * Runs the lister inside the test process with captured streams in place of its output and message
 * streams. A scenery given as bytes is first written to a temporary directory and then listed by
 * name.
 */
#include "tests/lister/listing_capture.h"

#include "tests/support/captured_stream.h"
#include "tests/support/temp_dir.h"

namespace lister::testing {

const std::string kSeparator = std::string(76, '=') + "\n";

Listed listNamed(const char* fileName, DescriptionBytes description) {
  scenery::testing::CapturedStream out;
  scenery::testing::CapturedStream err;
  Listed listed;
  listed.status = listScenery(fileName, out.stream(), err.stream(), description);
  listed.out = out.text();
  listed.err = err.text();
  return listed;
}

Listed listFile(const scenery::testing::ByteVector& file, DescriptionBytes description) {
  scenery::testing::ScopedTempDir dir;
  scenery::testing::writeFile(dir / "TEST.SC1", file);
  // Declared after `dir` and so destroyed before it; the change of directory lets the listing show
  // the bare file name.
  scenery::testing::ScopedWorkingDirectory inDir(dir.path());
  return listNamed("TEST.SC1", description);
}

Written capture(const std::function<int(std::FILE*)>& write) {
  scenery::testing::CapturedStream out;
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
  // A section cut off before its separator counts as missing, so a partial listing cannot pass for
  // a complete section.
  if (end == std::string::npos) return "";
  return listing.substr(start, end - start);
}

}  // namespace lister::testing
