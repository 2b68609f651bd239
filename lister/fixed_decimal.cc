#include "lister/fixed_decimal.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace lister {
namespace {

__extension__ using Uint128 = unsigned __int128;

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int kFastPrecision = 9;
constexpr int kMantissaBits = 52;
constexpr int kExponentBias = 1075;  // value = mantissa * 2^(exponent - 1075)

// Moves the `length` characters at the start of `out` to its right so that
// they end at `width`, spaces before them, as printf pads a number.
std::size_t padLeft(char* out, std::size_t length, int width) {
  if (width <= 0 || length >= static_cast<std::size_t>(width)) return length;
  auto padded = static_cast<std::size_t>(width);
  std::memmove(out + (padded - length), out, length);
  std::memset(out, ' ', padded - length);
  return padded;
}

// |value| * 10^precision rounded to the nearest integer, ties to even,
// computed exactly from the binary value; false when the value is not
// finite or not below 2^32, or the precision above kFastPrecision.
bool scaledExactly(double value, int precision, std::uint64_t& scaled) {
  if (precision > kFastPrecision) return false;
  auto bits = std::bit_cast<std::uint64_t>(value);
  auto exponent = static_cast<int>((bits >> kMantissaBits) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << kMantissaBits) - 1);
  if (exponent == 0x7FF) return false;
  if (exponent != 0) mantissa |= std::uint64_t{1} << kMantissaBits;
  int power = (exponent == 0 ? 1 : exponent) - kExponentBias;
  // 2^32 * 10^9 < 2^62: the result fits.
  if (power > 32 - kMantissaBits - 1) return false;
  Uint128 product = static_cast<Uint128>(mantissa) * kPowersOfTen[precision];
  int shift = -power;
  // The product is below 2^83: from a shift of 84 on it is below half a unit.
  if (shift >= 84) {
    scaled = 0;
    return true;
  }
  Uint128 whole = product >> shift;
  Uint128 rest = product - (whole << shift);
  Uint128 half = Uint128{1} << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  scaled = static_cast<std::uint64_t>(whole);
  return true;
}

}  // namespace

std::size_t formatFixed(double value, int width, int precision,
                        std::span<char, kFixedTextCapacity> out) {
  std::uint64_t scaled = 0;
  if (!scaledExactly(value, precision, scaled)) {
    // Not a listed position: printf itself, at its own speed. The capacity
    // holds every finite double at the largest precision.
    int length = std::snprintf(out.data(), out.size(), "%*.*f", width, precision, value);
    return length < 0 || static_cast<std::size_t>(length) >= out.size()
               ? 0
               : static_cast<std::size_t>(length);
  }
  // The digits from the last: the decimals, the point, the whole part
  // (at least "0"), and the sign of every negative value, of -0.0 too, as
  // printf writes it. 2^62 has 19 digits.
  char digits[24];
  char* first = std::end(digits);
  for (int decimal = 0; decimal < precision; ++decimal) {
    *--first = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  }
  if (precision > 0) *--first = '.';
  do {
    *--first = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  } while (scaled != 0);
  if (std::signbit(value)) *--first = '-';
  auto length = static_cast<std::size_t>(std::end(digits) - first);
  std::size_t padding = width > 0 && length < static_cast<std::size_t>(width)
                            ? static_cast<std::size_t>(width) - length
                            : 0;
  std::memset(out.data(), ' ', padding);
  std::memcpy(out.data() + padding, first, length);
  return padding + length;
}

std::size_t formatInteger(long value, int width, std::span<char, kIntegerTextCapacity> out) {
  auto [end, error] = std::to_chars(out.data(), out.data() + out.size(), value);
  if (error != std::errc()) return 0;
  return padLeft(out.data(), static_cast<std::size_t>(end - out.data()), width);
}

void LineWriter::reserve(std::size_t size) {
  if (used_ + size > buffer_.size()) write();
}

LineWriter& LineWriter::textInParts(std::string_view text) {
  while (!text.empty()) {
    reserve(1);
    std::size_t part = std::min(text.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, text.data(), part);
    used_ += part;
    text.remove_prefix(part);
  }
  return *this;
}

LineWriter& LineWriter::fixed(double value, int width, int precision) {
  reserve(kFixedTextCapacity);
  used_ +=
      formatFixed(value, width, precision,
                  std::span<char, kFixedTextCapacity>(buffer_.data() + used_, kFixedTextCapacity));
  return *this;
}

LineWriter& LineWriter::integer(long value, int width) {
  reserve(kIntegerTextCapacity);
  used_ += formatInteger(
      value, width,
      std::span<char, kIntegerTextCapacity>(buffer_.data() + used_, kIntegerTextCapacity));
  return *this;
}

void LineWriter::write() {
  if (used_ > 0) std::fwrite(buffer_.data(), 1, used_, out_);
  used_ = 0;
}

}  // namespace lister
