/*
 * Builds a complete scenery file in memory from random draws. The requested spread becomes raw
 * bounds, two corners drawn within them span the group's rectangle, and the later positions are
 * drawn against both. The other sections are filled first, in table order, and the objects come
 * last with the four markers mixed in. All draws come from one generator, so adding, removing or
 * reordering a draw changes what a given seed produces from there on.
 */
#include "tests/support/random_scenery.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace scenery::testing {
namespace {

constexpr int kMaxRecords = 8;
constexpr std::size_t kSerialAt = 7;  // u16, after the head

struct Rectangle {
  Location low;
  Location high;
};

struct Bounds {
  RawCoordinate low;
  RawCoordinate high;
};

Bounds boundsOf(Spread spread) {
  switch (spread) {
    case Spread::Near:
      return {-20 * kUnit, 20 * kUnit};
    case Spread::Exact:
      // Two values in this range differ by at most 2^30, which a signed 32-bit number still holds.
      return {-(1 << 29), 1 << 29};
    case Spread::Anywhere:
      break;
  }
  return {std::numeric_limits<RawCoordinate>::min(), std::numeric_limits<RawCoordinate>::max()};
}

// Takes its ends in either order, because the distribution requires the lower one first. Both ends
// can be drawn, and equal ends give that one value.
RawCoordinate between(Rng& rng, RawCoordinate a, RawCoordinate b) {
  return std::uniform_int_distribution<RawCoordinate>(std::min(a, b), std::max(a, b))(rng);
}

Location anywhere(Rng& rng, Bounds bounds) {
  // A braced list is evaluated left to right, so the order of the two draws is fixed; as plain
  // function arguments it would be left to the compiler.
  return {between(rng, bounds.low, bounds.high), between(rng, bounds.low, bounds.high)};
}

// Half of the positions inside the group's rectangle, the rest anywhere.
Location randomPosition(Rng& rng, Bounds bounds, const Rectangle& group) {
  if (coin(rng))
    return {between(rng, group.low.u, group.high.u), between(rng, group.low.v, group.high.v)};
  return anywhere(rng, bounds);
}

Record randomBody(Rng& rng, std::uint16_t length) {
  Record record(length, static_cast<std::uint8_t>(uniform(rng, 0, 0x78)));
  // Bytes before kRecordHeadSize stay as the constructor made them.
  for (std::size_t i = kRecordHeadSize; i < length; ++i)
    record.byteAt(i, static_cast<std::uint8_t>(uniform(rng, 0, 255)));
  return record;
}

// The shortest record that holds the section's position fields.
std::uint16_t minimumLength(SectionKind kind) {
  const SectionLayout& layout = sectionLayout(kind);
  // Each coordinate takes four bytes, so the later of the two decides: offsets 12 and 16, say,
  // would give 20.
  std::size_t end = std::max({layout.uAt, layout.vAt}) + 4;
  if (kind == SectionKind::Objects) end = std::max(end, kMarkerSlotSize);
  return static_cast<std::uint16_t>(end);
}

// Every navaid kind, and two that name none; a beacon's marker type one
// of the three, or one that names none.
void randomNavaid(Rng& rng, Record& record) {
  static constexpr std::uint8_t kKinds[] = {
      kNavaidNdb, kNavaidSeeObject, kNavaidVor, kNavaidMarkerBeacon, kNavaidIls, 0, 6};
  static constexpr std::uint8_t kMarkerTypes[] = {kMarkerInner, kMarkerOuter, kMarkerMiddle, 247};
  std::uint8_t kind = kKinds[uniform(rng, 0, std::size(kKinds) - 1)];
  record.byteAt(kNavaidKindAt, kind);
  // For the other kinds this byte keeps the random value from randomBody().
  if (kind == kNavaidMarkerBeacon)
    record.byteAt(kMarkerTypeAt, kMarkerTypes[uniform(rng, 0, std::size(kMarkerTypes) - 1)]);
}

// Any object kind of the table and some past it; the four marker kinds
// only when `markerKinds`.
std::uint16_t randomObjectKind(Rng& rng, bool markerKinds) {
  if (markerKinds) return static_cast<std::uint16_t>(uniform(rng, 0, 60));
  int kind = uniform(rng, 0, 56);
  // Closes the gap over four consecutive kinds: a draw of 31 stays 31, 32 becomes 36 and 56
  // becomes 60.
  if (kind >= kBoundaryMarkerKinds[0]) kind += 4;  // past 0x20 to 0x23
  return static_cast<std::uint16_t>(kind);
}

Record randomRecord(Rng& rng, SectionKind kind, Bounds bounds, const Rectangle& group,
                    bool markerKinds) {
  Location at = randomPosition(rng, bounds, group);
  auto length = static_cast<std::uint16_t>(minimumLength(kind) + uniform(rng, 0, 19));
  if (kind == SectionKind::TimingGates && coin(rng)) length = kTimingGateLength;
  Record record = randomBody(rng, length);
  if (kind == SectionKind::Navaids) randomNavaid(rng, record);
  if (kind == SectionKind::Objects)
    record.le16At(kObjectKindAt, randomObjectKind(rng, markerKinds));
  // The choice is made from the record's own bytes, so its length and kind fields must be final
  // before this point. The position goes in last, over the random body.
  if (isCoarseOnly(kind, record.bytes()))
    record.coarseLocation(at);
  else
    record.bodyLocation(kind, at);
  return record;
}

// The objects with the four markers of the group mixed among them, each
// after the one before it.
std::vector<Record> withMarkers(Rng& rng, std::vector<Record> objects,
                                const std::vector<Record>& markers) {
  std::size_t place = 0;
  for (const Record& marker : markers) {
    // The upper end is the current size, so a marker can also go after the last object. Stepping
    // past it keeps the next marker behind it: with three objects and the first marker at 3, the
    // others must follow at 4, 5 and 6.
    place = static_cast<std::size_t>(
        uniform(rng, static_cast<int>(place), static_cast<int>(objects.size())));
    objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(place), marker);
    ++place;
  }
  return objects;
}

}  // namespace

ByteVector randomScenery(Rng& rng, const RandomSceneryShape& shape) {
  const Bounds bounds = boundsOf(shape.spread);
  Location corner1 = anywhere(rng, bounds);
  Location corner2 = anywhere(rng, bounds);
  Rectangle group{{std::min(corner1.u, corner2.u), std::min(corner1.v, corner2.v)},
                  {std::max(corner1.u, corner2.u), std::max(corner1.v, corner2.v)}};
  std::optional<std::uint16_t> serial = shape.serialsFrom;
  // Adds the record, with its serial number when they are asked for.
  SceneryBuilder builder;
  auto add = [&](SectionKind section, Record record) {
    // One counter runs through all sections, and the number replaces whatever the finished record
    // held there.
    if (serial) record.le16At(kSerialAt, (*serial)++);
    builder.add(section, record);
  };
  builder.description("R" + std::to_string(uniform(rng, 0, 999)))
      .centre(randomPosition(rng, bounds, group))
      .boundary(static_cast<std::uint16_t>(uniform(rng, 0, 0xFFFF)));
  for (const SectionLayout& layout : kSections) {
    if (layout.kind == SectionKind::Objects) continue;
    // The count is drawn once, in the initialiser; 0 leaves the section without records.
    for (int i = uniform(rng, 0, kMaxRecords); i > 0; --i)
      add(layout.kind, randomRecord(rng, layout.kind, bounds, group, false));
  }
  Location key1 = randomPosition(rng, bounds, group);
  // Without separate key points no second position is drawn, so the same seed gives different
  // objects under the two settings.
  Location key2 = shape.keyPointsApart ? randomPosition(rng, bounds, group) : key1;
  std::vector<Record> objects;
  for (int i = uniform(rng, 0, kMaxRecords); i > 0; --i)
    objects.push_back(randomRecord(rng, SectionKind::Objects, bounds, group, shape.strayMarkers));
  std::vector<Record> markers = {
      object(kBoundaryMarkerKinds[0], corner1, 31), object(kKeyPointMarkerKinds[0], key1),
      object(kBoundaryMarkerKinds[1], corner2), object(kKeyPointMarkerKinds[1], key2, 40)};
  // Serial numbers are given after the mixing, so the markers get them too.
  for (const Record& record : withMarkers(rng, std::move(objects), markers))
    add(SectionKind::Objects, record);
  return builder.build();
}

}  // namespace scenery::testing
