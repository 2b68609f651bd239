/*
 * Checks that moveRecord writes the new location into a record and sets its coarse words to match.
 * A table of raw values is first moved by an unshifted group, where only the conversion to coarse
 * words matters. One record is then moved by a group with a delta, which shows that the shift
 * reaches both axes.
 */
#include "editor/sections/record_location.h"

#include <gtest/gtest.h>

#include <limits>

#include "scenery/record_stream.h"
#include "tests/sections/operation_fixtures.h"

namespace keldrin {
namespace {

using scenery::RawCoordinate;
using scenery::SectionKind;
using scenery::testing::kUnit;

// The expected coarse values fit a division by 0x10000 that drops the fraction toward zero:
// -0x12345 gives -1, where an arithmetic shift would give -2.
TEST(RecordLocation, MoveSetsTheCoarseWordsToTheNewLocation) {
  static const struct {
    const char* name;
    RawCoordinate raw;
    std::int16_t coarse;
  } kCases[] = {
      {"zero", 0, 0},
      {"a fraction below zero", -1, 0},
      {"whole and fraction", 0x00012345, 1},
      {"negative whole and fraction", -0x00012345, -1},
      {"last value before the wrap", -1073741827, -16384},
      {"first value through the wrap", -1073741828, -16384},
      {"lowest raw value", std::numeric_limits<RawCoordinate>::min(), -32768},
      {"highest raw value", std::numeric_limits<RawCoordinate>::max(), 32767},
  };
  scenery::Group still;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    scenery::RecordBuffer record;
    scenery::setBodyLocation(SectionKind::Roads, record.bytes(), {c.raw, c.raw});
    moveRecord(record.bytes(), SectionKind::Roads, {c.raw, c.raw}, still);
    EXPECT_EQ(scenery::recordLocation(SectionKind::Roads, record.bytes()),
              (scenery::Location{c.raw, c.raw}));
    EXPECT_EQ(scenery::recordCoarseU(record.bytes()), c.coarse);
    EXPECT_EQ(scenery::recordCoarseV(record.bytes()), c.coarse);
  }
  scenery::Group shifted;
  // The delta counts whole units, not raw ones: 100 + 1000 gives 1100 and 100 - 2000 gives -1900
  // below.
  shifted.delta = {1000.0, -2000.0};
  scenery::RecordBuffer record;
  scenery::setBodyLocation(SectionKind::Roads, record.bytes(), {100 * kUnit, 100 * kUnit});
  moveRecord(record.bytes(), SectionKind::Roads, {100 * kUnit, 100 * kUnit}, shifted);
  EXPECT_EQ(scenery::recordCoarseU(record.bytes()), 1100);
  EXPECT_EQ(scenery::recordCoarseV(record.bytes()), -1900);
}

}  // namespace
}  // namespace keldrin
