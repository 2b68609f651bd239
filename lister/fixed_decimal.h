// Numbers of the listing as printf writes them, without its cost: "%W.Pf"
// for positions, "%Wd" for counters. printf rounds the exact binary value
// to the nearest decimal, ties to even; so does formatFixed, for values
// below 2^32 at up to 9 decimals (every position of a listing), by exact
// integer arithmetic on the double's bits, many times faster than glibc's
// printf of a double. Other values go to printf itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

namespace lister {

// Sign, the 309 integer digits of the largest double, the point, the
// decimals and the terminating zero of snprintf: the longest text
// formatFixed writes, and one more.
inline constexpr int kMaxFixedPrecision = 20;
inline constexpr std::size_t kFixedTextCapacity = 1 + 309 + 1 + kMaxFixedPrecision + 1;

// Writes `value` as printf's "%<width>.<precision>f" does; returns the
// number of characters written (no terminating zero).
// REQUIRES: 0 <= precision <= kMaxFixedPrecision, width <= kFixedTextCapacity.
std::size_t formatFixed(double value, int width, int precision,
                        std::span<char, kFixedTextCapacity> out);

// The longest text formatInteger writes: "-9223372036854775808" or the width.
inline constexpr std::size_t kIntegerTextCapacity = 32;

// Writes `value` as printf's "%<width>ld" does; returns the number of
// characters written. REQUIRES: width <= kIntegerTextCapacity.
std::size_t formatInteger(long value, int width, std::span<char, kIntegerTextCapacity> out);

// A line of text and numbers put together in place and written to a stream
// in one call: by write(), when the next part would not fit, or at the end
// of its life. A failed write leaves the stream's error flag set.
class LineWriter {
 public:
  explicit LineWriter(std::FILE* out) : out_(out) {}
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;
  ~LineWriter() { write(); }

  LineWriter& text(std::string_view text) {
    if (text.size() > buffer_.size() - used_) return textInParts(text);
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
    return *this;
  }
  LineWriter& fixed(double value, int width, int precision);  // "%<width>.<precision>f"
  LineWriter& integer(long value, int width);                 // "%<width>ld"
  void write();

 private:
  // Makes room for `size` more characters (at most the buffer's size).
  void reserve(std::size_t size);
  LineWriter& textInParts(std::string_view text);

  std::FILE* out_;
  std::array<char, 1024> buffer_;
  std::size_t used_ = 0;
};

}  // namespace lister
