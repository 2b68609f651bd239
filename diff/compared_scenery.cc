/*
 * Builds the comparable form of a file in one walk over its structure, during which the collector
 * appends each reported record to one list shared by all sections. A file shorter than a header
 * keeps the default header and an empty description, but is still walked, so that its problems are
 * gathered.
 */
#include "diff/compared_scenery.h"

#include <algorithm>

#include "scenery/record_stream.h"

namespace diff {
namespace {

using scenery::Bytes;
using scenery::SectionKind;

class Collector final : public scenery::StructureVisitor {
 public:
  explicit Collector(ComparedScenery& scenery) : scenery_(scenery) {}

  void record(SectionKind section, int, std::uint32_t offset, Bytes bytes) override {
    ComparedSection& listed = scenery_.sections[static_cast<std::size_t>(section)];
    // The section's first record fixes where its range begins. The range holds only this section's
    // records as long as the walk reports them without another section's in between.
    if (listed.count == 0) listed.first = scenery_.records.size();
    ++listed.count;
    scenery_.records.push_back(
        {section, offset, scenery::recordLength(bytes), scenery::recordLocation(section, bytes),
         scenery::isCoarseOnly(section, bytes), scenery::recordKindName(section, bytes)});
  }

 private:
  ComparedScenery& scenery_;
};

void readDescription(ComparedScenery& scenery, Bytes file) {
  std::size_t at = scenery.header.descriptionOffset();
  // A description offset at or behind the end leaves the description empty, and subspan is never
  // asked for more than there is.
  if (at >= file.size()) return;
  Bytes rest = file.subspan(at);
  auto end = std::find(rest.begin(), rest.end(), 0);
  scenery.description.assign(rest.begin(), end);
}

}  // namespace

ComparedScenery compared(const std::string& fileName, Bytes file) {
  ComparedScenery scenery;
  scenery.fileName = fileName;
  if (file.size() >= scenery::kHeaderSize) {
    std::copy_n(file.begin(), scenery::kHeaderSize, scenery.header.bytes.begin());
    readDescription(scenery, file);
  }
  // Every record is at least a 7-byte head.
  scenery.records.reserve(file.size() / scenery::kRecordHeadSize + 1);
  Collector collector(scenery);
  scenery.problems = scenery::walkStructure(file, collector);
  return scenery;
}

}  // namespace diff
