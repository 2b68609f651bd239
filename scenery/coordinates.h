// Positions in a scenery file: raw fixed-point values, the double-precision
// working coordinate every comparison and move is done in, the whole-unit
// coarse words of record heads, and the lister's display conversions.
#pragma once

#include <cstdint>

namespace scenery {

// Signed 32-bit fixed point; 65536 raw steps are one unit.
using RawCoordinate = std::int32_t;
// The whole-unit part of a raw coordinate, as held in a record head.
using CoarseWord = std::int16_t;

// A position: u always first.
struct Location {
  RawCoordinate u = 0;
  RawCoordinate v = 0;
  friend bool operator==(const Location&, const Location&) = default;
};

// Working coordinate in (0, 65536); raw values below -1073741827 wrap.
double rawToWorking(RawCoordinate raw);
// The raw value that gives the lowest working coordinate, the first that
// does not wrap.
constexpr RawCoordinate kLowestWorkingRaw = -1073741827;
// The place of a raw value when all are put in the order of their working
// coordinates, which never fall as it rises: from kLowestWorkingRaw up to
// the largest raw value, then on from the smallest through the wrapped ones.
inline std::uint32_t workingOrder(RawCoordinate raw) {
  return static_cast<std::uint32_t>(raw) - static_cast<std::uint32_t>(kLowestWorkingRaw);
}
// The raw value at a place of that order.
inline RawCoordinate rawAtWorkingOrder(std::uint32_t order) {
  return static_cast<RawCoordinate>(order + static_cast<std::uint32_t>(kLowestWorkingRaw));
}
// Inverse of rawToWorking; values outside the range wrap by 65536 units.
RawCoordinate workingToRaw(double working);
// raw / 65536, truncated toward zero.
CoarseWord coarseWord(RawCoordinate raw);
// The coarse word as the high 16 bits of a raw value.
RawCoordinate coarseToRaw(CoarseWord coarse);
// A coarse word in the same whole units as the working coordinate.
std::uint32_t coarseDisplay(std::uint16_t coarse);
// The header's boundary in whole miles.
std::uint32_t boundaryMiles(std::uint16_t boundary);
// Drops the fraction toward zero, as stored for the u of a VOR.
inline RawCoordinate wholeUnits(RawCoordinate raw) {
  return coarseToRaw(coarseWord(raw));
}

}  // namespace scenery
