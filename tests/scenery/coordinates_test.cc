/*
 * Checks the conversions between raw coordinates, working coordinates and coarse words. A working
 * value is raw / 65536 + 16384.00005, brought into the range 0 to 65536, so the raw order and the
 * working order break at different places. The tests therefore crowd around the wrap near raw
 * -1073741828 and the ends of the raw range, and sweep the rest in steps.
 */
#include "scenery/coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace scenery {
namespace {

TEST(Coordinates, RawToWorkingValues) {
  static const struct {
    RawCoordinate raw;
    double working;
  } kCases[] = {
      {0, 16384.00005},
      {65536, 16385.00005},
      {-65536, 16383.00005},
      {-2147483648, 49152.00005},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.raw);
    EXPECT_DOUBLE_EQ(rawToWorking(c.raw), c.working);
  }
}

TEST(Coordinates, WrapsJustBelowZero) {
  // This raw value is three steps below -16384 units, or 0.000046, which the extra 0.00005 still
  // outweighs. One step more makes 0.000061, and the sum falls below zero and wraps.
  double notWrapped = rawToWorking(-1073741827);
  EXPECT_GT(notWrapped, 0.0);
  EXPECT_LT(notWrapped, 0.00001);
  double wrapped = rawToWorking(-1073741828);
  EXPECT_GT(wrapped, 65535.99);
  EXPECT_LT(wrapped, 65536.0);
}

TEST(Coordinates, WorkingToRawValues) {
  // The fraction is dropped toward zero before the result is wrapped to 32 bits: -1.0 scales to
  // -1073807363.28 and gives -1073807363. Working 65536.0 scales to 3221225468.72, and 3221225468
  // wraps to -1073741828.
  static const struct {
    double working;
    RawCoordinate raw;
  } kCases[] = {
      {16384.00005, 0},       {49152.00005, -2147483647 - 1},
      {65536.0, -1073741828}, {65537.0, -1073676292},
      {-1.0, -1073807363},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.working);
    EXPECT_EQ(workingToRaw(c.working), c.raw);
  }
}

TEST(Coordinates, RoundTripIsExactOnBothSidesOfTheWrap) {
  const RawCoordinate kAnchors[] = {std::numeric_limits<RawCoordinate>::min(),
                                    -1073741828,
                                    -1073741827,
                                    -65537,
                                    -1,
                                    0,
                                    1,
                                    65535,
                                    1 << 29,
                                    std::numeric_limits<RawCoordinate>::max()};
  for (RawCoordinate anchor : kAnchors) {
    for (std::int64_t delta = -300; delta <= 300; ++delta) {
      // The sum is made in 64 bits so that it can pass the ends of the raw range, where it is
      // skipped, without overflowing.
      std::int64_t wide = anchor + delta;
      if (wide < std::numeric_limits<RawCoordinate>::min() ||
          wide > std::numeric_limits<RawCoordinate>::max())
        continue;
      auto raw = static_cast<RawCoordinate>(wide);
      ASSERT_EQ(workingToRaw(rawToWorking(raw)), raw);
    }
  }
  // A coarse sweep over the whole range.
  for (std::int64_t wide = std::numeric_limits<RawCoordinate>::min();
       wide <= std::numeric_limits<RawCoordinate>::max(); wide += 104729) {
    auto raw = static_cast<RawCoordinate>(wide);
    ASSERT_EQ(workingToRaw(rawToWorking(raw)), raw);
  }
}

TEST(Coordinates, WorkingOrderRisesWithTheWorkingCoordinate) {
  EXPECT_EQ(workingOrder(kLowestWorkingRaw), 0u);
  // The raw value just below the lowest working one has the highest working value, so it comes
  // last in the order.
  EXPECT_EQ(workingOrder(kLowestWorkingRaw - 1), std::numeric_limits<std::uint32_t>::max());
  // Around the ends of the order and where it passes from the largest raw
  // value to the smallest, and in a coarse sweep over all of it.
  const std::uint32_t kAnchors[] = {0, 1u << 31,
                                    workingOrder(std::numeric_limits<RawCoordinate>::max()),
                                    std::numeric_limits<std::uint32_t>::max() - 300};
  // The order must be below the largest 32-bit value, since order + 1 would wrap to 0, the lowest
  // coordinate. A failed ASSERT leaves just this lambda; the loops go on.
  auto checkStep = [](std::uint32_t order) {
    RawCoordinate raw = rawAtWorkingOrder(order);
    ASSERT_EQ(workingOrder(raw), order);
    ASSERT_LT(rawToWorking(raw), rawToWorking(rawAtWorkingOrder(order + 1))) << order;
  };
  for (std::uint32_t anchor : kAnchors)
    for (std::uint32_t step = 0; step < 300; ++step) checkStep(anchor + step);
  // The counter has 64 bits because a 32-bit one could wrap past the limit instead of ending the
  // loop.
  for (std::uint64_t order = 0; order < std::numeric_limits<std::uint32_t>::max(); order += 104729)
    checkStep(static_cast<std::uint32_t>(order));
}

TEST(Coordinates, CoarseWordTruncatesTowardZero) {
  // Negative values tell truncation from a right shift: -1 gives 0 and -65537 gives -1, where a
  // shift would give -1 and -2.
  static const struct {
    RawCoordinate raw;
    CoarseWord coarse;
  } kCases[] = {{65535, 0},   {65536, 1},      {-1, 0},          {-65536, -1},
                {-65537, -1}, {0x00012345, 1}, {-0x00012345, -1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(coarseWord(c.raw), c.coarse);
  }
  EXPECT_EQ(coarseToRaw(1), 65536);
  EXPECT_EQ(coarseToRaw(-1), -65536);
  EXPECT_EQ(wholeUnits(0x00012345), 0x00010000);
  EXPECT_EQ(wholeUnits(-0x00012345), -0x00010000);
}

TEST(Coordinates, CoarseDisplayMatchesWholeWorkingUnits) {
  static const struct {
    // The display is coarse + 16384 modulo 65536: 0xBFFF gives 65535, and 0xC000 comes round to 0.
    std::uint16_t coarse;
    std::uint32_t shown;
  } kCases[] = {{0, 16384}, {0xBFFF, 65535}, {0xC000, 0}, {0xFFFF, 16383}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.coarse);
    EXPECT_EQ(coarseDisplay(c.coarse), c.shown);
  }
  // k is wider than the coarse word, as a 16-bit counter would never pass 0xFFFF.
  for (std::uint32_t k = 0; k <= 0xFFFF; ++k) {
    auto coarse = static_cast<std::uint16_t>(k);
    double working = rawToWorking(coarseToRaw(static_cast<CoarseWord>(coarse)));
    ASSERT_EQ(coarseDisplay(coarse), static_cast<std::uint32_t>(std::floor(working))) << k;
  }
}

TEST(Coordinates, BoundaryMiles) {
  static const struct {
    // The values fit boundary / 6.28 with the fraction dropped: 1000 gives 159.2, so 159, and
    // 65535 gives 10435.5, so 10435.
    std::uint16_t boundary;
    std::uint32_t miles;
  } kCases[] = {{628, 100}, {655, 104}, {656, 104}, {1000, 159}, {65535, 10435}, {0, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.boundary);
    EXPECT_EQ(boundaryMiles(c.boundary), c.miles);
  }
}

}  // namespace
}  // namespace scenery
