// Little-endian fields on byte buffers. Every access is checked against the
// buffer it is given, so a field can never be read or written outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace scenery {

using Bytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

namespace detail {
// Out of line, so that the compiler sees an access past a failed check as
// unreachable rather than warning about it.
[[noreturn]] void failField();

inline void requireField(std::size_t size, std::size_t offset, std::size_t width) {
  // The width first: with the width and the size known, as for every field
  // of the record buffer, one comparison of the offset is left.
  if (width > size || offset > size - width) failField();
}
}  // namespace detail

inline std::uint8_t getByte(Bytes buffer, std::size_t offset) {
  detail::requireField(buffer.size(), offset, 1);
  return buffer[offset];
}

inline std::uint16_t getLe16(Bytes buffer, std::size_t offset) {
  detail::requireField(buffer.size(), offset, 2);
  const std::uint8_t* field = buffer.data() + offset;  // one load, as in getLe32
  return static_cast<std::uint16_t>(field[0] | (field[1] << 8));
}

inline std::int16_t getLe16Signed(Bytes buffer, std::size_t offset) {
  return static_cast<std::int16_t>(getLe16(buffer, offset));
}

inline std::int32_t getLe32(Bytes buffer, std::size_t offset) {
  detail::requireField(buffer.size(), offset, 4);
  // Through a pointer to the field, the compiler reads the four bytes in
  // one load; indexed through the span it loads each byte.
  const std::uint8_t* field = buffer.data() + offset;
  std::uint32_t value =
      static_cast<std::uint32_t>(field[0]) | static_cast<std::uint32_t>(field[1]) << 8 |
      static_cast<std::uint32_t>(field[2]) << 16 | static_cast<std::uint32_t>(field[3]) << 24;
  return static_cast<std::int32_t>(value);
}

inline void putLe16(MutableBytes buffer, std::size_t offset, std::uint16_t value) {
  detail::requireField(buffer.size(), offset, 2);
  std::uint8_t* field = buffer.data() + offset;  // one store, as in putLe32
  field[0] = static_cast<std::uint8_t>(value);
  field[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void putLe32(MutableBytes buffer, std::size_t offset, std::int32_t value) {
  detail::requireField(buffer.size(), offset, 4);
  // Four stores through a pointer to the field, which the compiler merges
  // into one; a loop over the bytes is kept as a loop.
  auto bits = static_cast<std::uint32_t>(value);
  std::uint8_t* field = buffer.data() + offset;
  field[0] = static_cast<std::uint8_t>(bits);
  field[1] = static_cast<std::uint8_t>(bits >> 8);
  field[2] = static_cast<std::uint8_t>(bits >> 16);
  field[3] = static_cast<std::uint8_t>(bits >> 24);
}

}  // namespace scenery
