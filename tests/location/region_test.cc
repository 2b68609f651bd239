/*
 * Checks two functions on raw coordinates: insideGroup, which decides whether a Location belongs
 * to the group, and moveLocation, which shifts one. Both read their settings from a Run, so each
 * test fills in its operation and extent, or its delta, before calling. moveLocation answers in
 * two places, through its u and v arguments and in the coarse words of the run's record, and the
 * tests look at both.
 */
#include "editor/location/region.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "editor/screens/memory_terminal.h"
#include "tests/sections/operation_fixtures.h"

namespace keldrin {
namespace {

using scenery::RawCoordinate;
using scenery::rawToWorking;
using scenery::testing::kUnit;

class Region : public ::testing::Test {
 protected:
  // The rectangle from (lowU, lowV) to (highU, highV), fractions included.
  void setExtent(RawCoordinate lowU, RawCoordinate highU, RawCoordinate lowV, RawCoordinate highV) {
    // Both U bounds come before both V bounds. The four share one type, so a swapped pair would
    // still compile.
    run->extent = {rawToWorking(lowU), rawToWorking(highU), rawToWorking(lowV),
                   rawToWorking(highV)};
  }

  MemoryTerminal terminal;
  // Built from terminal, so it must stay declared after it: members are constructed in declaration
  // order and destroyed in reverse.
  std::unique_ptr<keldrin::Run> run = std::make_unique<keldrin::Run>(terminal);
};

// Three of the four edges carry a fraction, so comparing whole units is not enough: kLowU - 1
// still has 100 whole units, yet must fall outside.
constexpr RawCoordinate kLowU = 100 * kUnit + 0x1234;
constexpr RawCoordinate kHighU = 200 * kUnit;
constexpr RawCoordinate kLowV = -50 * kUnit - 0x0777;
constexpr RawCoordinate kHighV = 80 * kUnit + 0x8000;
constexpr RawCoordinate kMidU = 150 * kUnit;
constexpr RawCoordinate kMidV = 10 * kUnit;

TEST_F(Region, InsideGroupIncludesEveryEdgeAndNothingBeyond) {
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
  setExtent(kLowU, kHighU, kLowV, kHighV);
  for (OperationCode operation :
       {OperationCode::Move, OperationCode::Delete, OperationCode::Copy, OperationCode::Cut}) {
    run->operation = operation;
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(insideGroup(*run, c.u, c.v), c.inside)
          << "operation " << static_cast<int>(operation);
    }
  }
}

TEST_F(Region, MoveAllAndPasteTakeEveryLocation) {
  // A rectangle of one point, and Locations nowhere near it.
  setExtent(kMidU, kMidU, kMidV, kMidV);
  for (OperationCode operation : {OperationCode::MoveAll, OperationCode::Paste}) {
    run->operation = operation;
    EXPECT_TRUE(insideGroup(*run, -7000 * kUnit, 9000 * kUnit));
    // The lowest raw value must not upset the answer either.
    EXPECT_TRUE(insideGroup(*run, std::numeric_limits<RawCoordinate>::min(), 0));
  }
}

TEST_F(Region, MoveByZeroKeepsEveryRawValueAndSetsTheCoarseWords) {
  // The two values near -16384 units are one raw step apart, on either side of the wrap, and both
  // must come back exact.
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
  run->delta = {0.0, 0.0};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Fresh copies for each case, because moveLocation overwrites its arguments.
    RawCoordinate u = c.raw;
    RawCoordinate v = c.raw;
    moveLocation(*run, u, v);
    EXPECT_EQ(u, c.raw);
    EXPECT_EQ(v, c.raw);
    // Coarse words drop the fraction toward zero: -0x12345 is about -1.14 units and gives -1,
    // where rounding down would give -2.
    EXPECT_EQ(scenery::recordCoarseU(run->record.bytes()), c.coarse);
    EXPECT_EQ(scenery::recordCoarseV(run->record.bytes()), c.coarse);
  }
}

TEST_F(Region, MoveShiftsByTheDeltaAndWrapsPastTheRange) {
  // Opposite signs and different sizes expose a mix-up of the two axes.
  run->delta = {1000.0, -2000.0};
  RawCoordinate u = 100 * kUnit;
  RawCoordinate v = 100 * kUnit;
  moveLocation(*run, u, v);
  EXPECT_EQ(u, 1100 * kUnit);
  EXPECT_EQ(v, -1900 * kUnit);
  EXPECT_EQ(scenery::recordCoarseU(run->record.bytes()), 1100);
  EXPECT_EQ(scenery::recordCoarseV(run->record.bytes()), -1900);

  // Working 49151.00005 moved by 16386 units passes 65536 and comes back
  // as working 1.00005, raw -16383 units.
  run->delta = {16386.0, 0.0};
  u = 32767 * kUnit;
  v = 0;
  moveLocation(*run, u, v);
  // 32767 + 16386 = 49153 units, and 49153 - 65536 = -16383.
  EXPECT_EQ(u, -16383 * kUnit);
}

}  // namespace
}  // namespace keldrin
