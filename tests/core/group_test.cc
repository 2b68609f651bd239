/*
 * Checks the two things a Group does with a Location: contains tests it against the extent, and
 * moved shifts it by the delta. Locations hold raw values, while extent and delta are in working
 * values, which wrap at 65536 units. Many cases therefore sit one raw step from an edge or from
 * the wrap, where a conversion that loses a step would show.
 */
#include "editor/core/group.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/sections/operation_fixtures.h"

namespace keldrin {
namespace {

using scenery::Location;
using scenery::RawCoordinate;
using scenery::rawToWorking;
using scenery::testing::kUnit;

// The rectangle from (lowU, lowV) to (highU, highV), fractions included.
Group rectangle(RawCoordinate lowU, RawCoordinate highU, RawCoordinate lowV, RawCoordinate highV) {
  Group group;
  group.extent = {rawToWorking(lowU), rawToWorking(highU), rawToWorking(lowV), rawToWorking(highV)};
  return group;
}

// The extent keeps its default, so these groups are for testing moved alone.
Group shift(double du, double dv) {
  Group group;
  group.delta = {du, dv};
  return group;
}

// Three of the four edges carry a fraction, so comparing whole units is not enough: a u of exactly
// 100 units lies outside.
constexpr RawCoordinate kLowU = 100 * kUnit + 0x1234;
constexpr RawCoordinate kHighU = 200 * kUnit;
constexpr RawCoordinate kLowV = -50 * kUnit - 0x0777;
constexpr RawCoordinate kHighV = 80 * kUnit + 0x8000;
constexpr RawCoordinate kMidU = 150 * kUnit;
constexpr RawCoordinate kMidV = 10 * kUnit;

TEST(Group, ContainsEveryEdgeAndNothingBeyond) {
  static const struct {
    const char* name;
    RawCoordinate u;
    RawCoordinate v;
    bool inside;
  } kCases[] = {
      {"on uMin", kLowU, kMidV, true},
      {"on uMax", kHighU, kMidV, true},
      {"on vMin", kMidU, kLowV, true},
      {"on vMax", kMidU, kHighV, true},
      {"on a corner", kHighU, kLowV, true},
      {"one raw step below uMin", kLowU - 1, kMidV, false},
      {"one raw step beyond uMax", kHighU + 1, kMidV, false},
      {"one raw step below vMin", kMidU, kLowV - 1, false},
      {"one raw step beyond vMax", kMidU, kHighV + 1, false},
      {"u inside, v far out", kMidU, 3000 * kUnit, false},
  };
  Group group = rectangle(kLowU, kHighU, kLowV, kHighV);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(group.contains({c.u, c.v}), c.inside);
  }
}

TEST(Group, EverywhereTakesEveryLocation) {
  // A rectangle of one point, and Locations nowhere near it.
  Group group = rectangle(kMidU, kMidU, kMidV, kMidV);
  // The flag has to win over the extent, which still holds the single point.
  group.everywhere = true;
  EXPECT_TRUE(group.contains({-7000 * kUnit, 9000 * kUnit}));
  EXPECT_TRUE(group.contains({std::numeric_limits<RawCoordinate>::min(), 0}));
}

TEST(Group, MoveByZeroKeepsEveryRawValue) {
  static const struct {
    const char* name;
    RawCoordinate raw;
  } kCases[] = {
      {"zero", 0},
      {"a fraction below zero", -1},
      {"whole and fraction", 0x00012345},
      {"negative whole and fraction", -0x00012345},
      {"last value before the wrap", -1073741827},
      {"first value through the wrap", -1073741828},
      {"lowest raw value", std::numeric_limits<RawCoordinate>::min()},
      {"highest raw value", std::numeric_limits<RawCoordinate>::max()},
  };
  // A zero delta still takes each value to working and back, so any rounding loss shows as a
  // changed raw value. The two values at the wrap are one step apart, and the way back has to undo
  // the wrap for the second.
  Group group = shift(0.0, 0.0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(group.moved({c.raw, c.raw}), (Location{c.raw, c.raw}));
  }
}

TEST(Group, MoveShiftsByTheDeltaAndWrapsPastTheRange) {
  EXPECT_EQ(shift(1000.0, -2000.0).moved({100 * kUnit, 100 * kUnit}),
            (Location{1100 * kUnit, -1900 * kUnit}));
  // Working 49151.00005 moved by 16386 units passes 65536 and comes back
  // as working 1.00005, raw -16383 units.
  EXPECT_EQ(shift(16386.0, 0.0).moved({32767 * kUnit, 0}).u, -16383 * kUnit);
}

}  // namespace
}  // namespace keldrin
