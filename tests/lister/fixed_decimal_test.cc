/*
 * Compares the lister's own number formatting with the C library's printf, character for
 * character. The helpers give both sides as strings for the same value, width and precision, and
 * the tests feed them hand-picked values, raw coordinates turned into working ones, and random bit
 * patterns. The listing's "%6.4lf" is the form tested most heavily. A disabled test walks the
 * whole 32-bit raw range on several threads, and a last test does the same comparison for padded
 * integers.
 */
#include "lister/fixed_decimal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "scenery/coordinates.h"

namespace lister {
namespace {

// formatFixed returns the length it wrote, and just that many characters are taken, so nothing
// here relies on a closing zero byte. The call runs before the string is built, as arguments are
// evaluated first.
std::string fixedText(double value, int width, int precision) {
  char text[kFixedTextCapacity];
  return std::string(text, formatFixed(value, width, precision, text));
}

// snprintf cuts its output at the buffer's size, so a text too long for kFixedTextCapacity comes
// out longer here than formatFixed may write, and the comparison fails instead of passing on two
// cut texts.
std::string printfFixed(double value, int width, int precision) {
  char text[kFixedTextCapacity + 8];
  std::snprintf(text, sizeof text, "%*.*f", width, precision, value);
  return text;
}

// The listing's positions: "%6.4lf" of a working coordinate.
std::string listedText(double value) {
  return fixedText(value, 6, 4);
}

// Keeps the literal format of the listing; the l before f changes nothing for printf, so this must
// equal printfFixed with width 6 and precision 4.
std::string printfListed(double value) {
  char text[kFixedTextCapacity + 8];
  std::snprintf(text, sizeof text, "%6.4lf", value);
  return text;
}

TEST(FormatFixed, EveryValueClassAsPrintfWritesIt) {
  static const struct {
    const char* name;
    double value;
  } kCases[] = {
      {"zero", 0.0},
      {"negative zero", -0.0},
      {"one", 1.0},
      {"negative", -1.25},
      {"negative, rounded", -16383.99995},
      {"exact tie rounded down to even", 0.03125},  // 0.0312|5
      {"exact tie rounded up to even", 0.09375},    // 0.0937|5
      {"negative exact tie", -0.03125},
      {"just below a half step", 0.00004999999999999999},
      {"just above a half step", 0.00005000000000000001},
      {"carry through every digit", 9.99995},
      {"carry into a new digit", 99999.99999},
      {"wider than the width", 65535.9999},
      {"smallest working value", 0.0000042},
      {"largest integer of a double", 9007199254740993.0},
      {"huge", 1e300},
      {"largest double", DBL_MAX},
      {"smallest normal", DBL_MIN},
      {"smallest subnormal", std::numeric_limits<double>::denorm_min()},
      {"infinity", std::numeric_limits<double>::infinity()},
      {"negative infinity", -std::numeric_limits<double>::infinity()},
      {"not a number", std::numeric_limits<double>::quiet_NaN()},
      {"negative not a number", -std::numeric_limits<double>::quiet_NaN()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listedText(c.value), printfListed(c.value));
    // Precision 0 drops the point and the fraction, and kMaxFixedPrecision is the upper limit. The
    // widths cover no padding, the listing's own width and one that pads short values.
    for (int precision : {0, 1, 4, 9, kMaxFixedPrecision})
      for (int width : {0, 6, 12}) {
        // Packs both numbers into one: precision 4 and width 12 show as 412.
        SCOPED_TRACE(precision * 100 + width);
        EXPECT_EQ(fixedText(c.value, width, precision), printfFixed(c.value, width, precision));
      }
  }
}

TEST(FormatFixed, WorkingCoordinatesOfTheEdgeRawValues) {
  // The values sit on both sides of each change in the conversion. Raw -1073741827 gives about
  // 0.0000042, still above zero, while -1073741828 falls just below zero and is wrapped by adding
  // 65536.
  static const scenery::RawCoordinate kRaws[] = {
      INT32_MIN, INT32_MIN + 1, -1073741828, -1073741827, -65537,        -65536,    -1, 0, 1,
      3,         65535,         65536,       1073741823,  INT32_MAX - 1, INT32_MAX,
  };
  for (scenery::RawCoordinate raw : kRaws) {
    SCOPED_TRACE(raw);
    double working = scenery::rawToWorking(raw);
    EXPECT_EQ(listedText(working), printfListed(working));
  }
  // 16384.00005 is held as 16384.0000499999988...
  EXPECT_EQ(listedText(scenery::rawToWorking(0)), "16384.0000");
  // and the wrap's sums for the smallest raw value round up past the half.
  EXPECT_EQ(listedText(scenery::rawToWorking(INT32_MIN)), "49152.0001");
}

// Every 4093rd raw value, spread over the whole 32-bit range; the run of
// every raw value is EveryRawValue below.
TEST(FormatFixed, WorkingCoordinatesAcrossTheRawRange) {
  // The counter has 64 bits, so the step past INT32_MAX ends the loop; a 32-bit one would
  // overflow. The odd step also varies the low 16 bits, which hold the fraction.
  for (std::int64_t raw = INT32_MIN; raw <= INT32_MAX; raw += 4093) {
    double working = scenery::rawToWorking(static_cast<scenery::RawCoordinate>(raw));
    ASSERT_EQ(listedText(working), printfListed(working)) << "raw " << raw;
  }
}

TEST(FormatFixed, RandomDoublesOfEveryMagnitude) {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(20261220);
  for (int i = 0; i < 100000; ++i) {
    // Random bits rather than a random number in a range: the exponent is spread evenly, so tiny,
    // huge, infinite and NaN values all can turn up.
    double value = std::bit_cast<double>(random());
    int precision = static_cast<int>(random() % (kMaxFixedPrecision + 1));
    ASSERT_EQ(fixedText(value, 6, precision), printfFixed(value, 6, precision))
        << std::hexfloat << value << " precision " << precision;
  }
}

// Takes about four minutes on six cores: run it with
// --gtest_also_run_disabled_tests --gtest_filter='*EveryRawValue'.
TEST(FormatFixed, DISABLED_EveryRawValue) {
  constexpr int kThreads = 6;
  std::atomic<std::int64_t> firstMismatch{INT64_MAX};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &firstMismatch] {
      char mine[kFixedTextCapacity];
      char theirs[64];
      // Thread t takes the raw values t, t + 6, t + 12 and so on above INT32_MIN, so each value is
      // checked by exactly one thread.
      for (std::int64_t raw = INT32_MIN + t; raw <= INT32_MAX; raw += kThreads) {
        double working = scenery::rawToWorking(static_cast<scenery::RawCoordinate>(raw));
        std::size_t length = formatFixed(working, 6, 4, mine);
        int printed = std::snprintf(theirs, sizeof theirs, "%6.4lf", working);
        if (static_cast<std::size_t>(printed) != length ||
            std::string_view(mine, length) != theirs) {
          // Keeps the smallest mismatch of all threads. A failed exchange reloads `seen`, and the
          // loop stops once another thread has stored a smaller value. Each thread can return at
          // its first mismatch, since its later ones would be larger.
          std::int64_t seen = firstMismatch.load();
          while (raw < seen && !firstMismatch.compare_exchange_weak(seen, raw)) {
          }
          return;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Read after the joins, so no thread can still change it. INT64_MAX lies outside the raw range
  // and therefore stands for no mismatch.
  EXPECT_EQ(firstMismatch.load(), INT64_MAX) << "first raw value listed differently";
}

TEST(FormatInteger, AsPrintfWritesIt) {
  static const long kValues[] = {0,     1,    -1,    7,     999,    1000,     9999,
                                 10000, -999, -1000, 32767, -32768, LONG_MAX, LONG_MIN};
  for (long value : kValues) {
    // Widths 3 and 4 lie on either side of values such as 1000 and -999, which must be written
    // whole even when wider than asked; 25 pads even LONG_MIN.
    for (int width : {0, 3, 4, 25}) {
      SCOPED_TRACE(std::to_string(value) + " width " + std::to_string(width));
      char mine[kIntegerTextCapacity];
      char theirs[64];
      std::snprintf(theirs, sizeof theirs, "%*ld", width, value);
      EXPECT_EQ(std::string(mine, formatInteger(value, width, mine)), theirs);
    }
  }
}

}  // namespace
}  // namespace lister
