#include "scenery/coordinates.h"

#include <bit>

namespace scenery {
namespace {

constexpr double kRawStep = 1.0 / 65536.0;
// 16384.00005, the double whose bits are 40D0000000D1B717.
constexpr double kWorkingOffset = 16384.00005;
constexpr double kWrap = 65536.0;

static_assert(std::bit_cast<std::uint64_t>(kRawStep) == 0x3EF0000000000000ULL);
static_assert(std::bit_cast<std::uint64_t>(kWorkingOffset) == 0x40D0000000D1B717ULL);
static_assert(std::bit_cast<std::uint64_t>(kWrap) == 0x40F0000000000000ULL);

}  // namespace

double rawToWorking(RawCoordinate raw) {
  double working = static_cast<double>(raw) * kRawStep + kWorkingOffset;
  if (!(working > 0.0)) working += kWrap;
  return working;
}

RawCoordinate workingToRaw(double working) {
  double steps = (working - kWorkingOffset) * kWrap;
  // Working values come from rawToWorking plus differences of such values,
  // far inside this range; the guard keeps the conversion defined for any
  // double.
  if (!(steps > -9.0e18 && steps < 9.0e18)) return 0;
  // Truncation toward zero to 64 bits, then the low 32 bits as two's
  // complement: this undoes the wrap of rawToWorking.
  auto wide = static_cast<std::int64_t>(steps);
  return static_cast<RawCoordinate>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

CoarseWord coarseWord(RawCoordinate raw) {
  return static_cast<CoarseWord>(raw / 65536);
}

RawCoordinate coarseToRaw(CoarseWord coarse) {
  return static_cast<RawCoordinate>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(coarse))
                                    << 16);
}

std::uint32_t coarseDisplay(std::uint16_t coarse) {
  return coarse >= 0xC000 ? coarse - 0xC000u : coarse + 0x4000u;
}

std::uint32_t boundaryMiles(std::uint16_t boundary) {
  return static_cast<std::uint32_t>(boundary) * 100u / 628u;
}

}  // namespace scenery
