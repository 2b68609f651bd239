#include "bench/fixtures.h"

#include <algorithm>
#include <cstdint>

#include "scenery/byte_order.h"

namespace bench {
namespace {

using namespace scenery;
using namespace scenery::testing;

constexpr RawCoordinate kUnit = 65536;
Location at(int u, int v) {
  return {u * kUnit + 1234, v * kUnit - 4321};
}

// The share of the records each section holds, in records per 100.
struct SectionShare {
  SectionKind kind;
  int share;
};
constexpr SectionShare kShares[] = {
    {SectionKind::Navaids, 4},   {SectionKind::Polygons, 14},   {SectionKind::Rivers, 6},
    {SectionKind::Roads, 18},    {SectionKind::Lines, 10},      {SectionKind::Runways, 3},
    {SectionKind::Mountains, 5}, {SectionKind::TimingGates, 3}, {SectionKind::Objects, 37},
};

// A fixed sequence, so that every build of the benchmark edits the same file.
class Sequence {
 public:
  unsigned next(unsigned bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>(state_ >> 33) % bound;
  }

 private:
  std::uint64_t state_ = 13;
};

// One record in four of each section, its first among them, lies inside
// the group's rectangle (100, 200).
Location nextPlace(Sequence& sequence, std::size_t indexInSection) {
  auto inRange = [&](int from, unsigned width) {
    return from + static_cast<int>(sequence.next(width));
  };
  if (indexInSection % 4 == 0) return at(inRange(101, 98), inRange(101, 98));
  return at(inRange(300, 3000), inRange(300, 3000));
}

Record navaidRecord(std::size_t index, Location where) {
  switch (index % 6) {
    case 0:
      return navaid(kNavaidNdb, where);
    case 1:
      return navaid(kNavaidVor, where);
    case 2:
      return navaid(kNavaidIls, where);
    case 3:
      return navaid(kNavaidMarkerBeacon, where, kMarkerOuter);
    case 4:
      return navaid(kNavaidMarkerBeacon, where, kMarkerMiddle);
    default:
      return navaid(kNavaidSeeObject, where);
  }
}

// Object kinds 2 to 49 less the four marker kinds.
std::uint16_t ordinaryObjectKind(std::size_t index) {
  auto kind = static_cast<std::uint16_t>(kFirstTypedKind + index % 44);
  return kind >= 0x20 ? static_cast<std::uint16_t>(kind + 4) : kind;
}

// Compact records are the shortest that hold their section's fields, as
// in a scenery of many small lines and objects.
Record sectionRecord(SectionKind kind, std::size_t index, Location where, bool compact) {
  switch (kind) {
    case SectionKind::Navaids:
      return navaidRecord(index, where);
    case SectionKind::TimingGates:
      return index % 3 == 2 ? timingSeeObject(where) : timingGate(where);
    case SectionKind::Objects:
      return compact ? object(ordinaryObjectKind(index), where, 31)
                     : object(ordinaryObjectKind(index), where);
    case SectionKind::Polygons:
    case SectionKind::Rivers:
    case SectionKind::Roads:
    case SectionKind::Lines:
      // Lines of a few points: 26 to 58 bytes.
      return plainRecord(kind, where,
                         static_cast<std::uint16_t>(26 + (compact ? 0 : index % 5) * 8));
    default:
      return plainRecord(kind, where);
  }
}

// The section whose share is furthest behind after `placed` records.
std::size_t sectionBehind(const std::size_t (&counts)[kSectionCount], std::size_t placed) {
  std::size_t behind = 0;
  double worst = 1e9;
  for (std::size_t i = 0; i < kSectionCount; ++i) {
    double ahead =
        static_cast<double>(counts[i]) - static_cast<double>(placed + 1) * kShares[i].share / 100.0;
    if (ahead < worst) {
      worst = ahead;
      behind = i;
    }
  }
  return behind;
}

constexpr std::size_t kMarkerRecordsSize = 4 * 35;
constexpr std::size_t kFrameSize = kHeaderSize + kDescriptionSize + kSectionCount;

}  // namespace

ByteVector benchScenery(std::size_t targetSize, bool compact) {
  targetSize = std::min(targetSize, kMaxFileSize);
  SceneryBuilder builder;
  builder.description("Benchmark town").centre(at(150, 150)).boundary(1000);
  builder.add(SectionKind::Objects, {object(0x20, at(100, 100)), object(0x22, at(150, 150))});
  std::size_t used = kFrameSize + kMarkerRecordsSize;
  std::size_t counts[kSectionCount] = {};
  Sequence sequence;
  for (std::size_t placed = 0;; ++placed) {
    std::size_t section = sectionBehind(counts, placed);
    Record record = sectionRecord(kShares[section].kind, counts[section],
                                  nextPlace(sequence, counts[section]), compact);
    // The records are taken in a fixed order, so stopping at the first that
    // does not fit keeps every section's share.
    if (used + record.bytes().size() > targetSize) break;
    used += record.bytes().size();
    builder.add(kShares[section].kind, record);
    ++counts[section];
  }
  builder.add(SectionKind::Objects, {object(0x21, at(200, 200)), object(0x23, at(1150, 1150))});
  return builder.build();
}

RecordCensus censusOf(const ByteVector& scenery) {
  RecordCensus census;
  for (const SectionLayout& layout : kSections) {
    auto section = static_cast<std::size_t>(layout.kind);
    for (std::size_t offset : recordOffsets(scenery, layout.kind)) {
      ++census.records[section];
      Bytes record(scenery.data() + offset, getLe16(scenery, offset + kLengthAt));
      Location where =
          isCoarseOnly(layout.kind, record)
              ? Location{coarseToRaw(recordCoarseU(record)), coarseToRaw(recordCoarseV(record))}
              : recordLocation(layout.kind, record);
      auto inside = [](RawCoordinate raw) { return raw / kUnit > 100 && raw / kUnit < 200; };
      if (inside(where.u) && inside(where.v)) ++census.inGroup[section];
    }
  }
  return census;
}

}  // namespace bench
