#include "scenery/shown_text.h"

#include <cstddef>
#include <cstdint>

namespace scenery {
namespace {

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence of a printable character
// at `at`: overlong forms, surrogates, code points past U+10FFFF and the
// C1 controls do not count; 0 where there is none.
std::size_t printableSequence(std::string_view text, std::size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
  std::uint32_t point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[at + i]);
    if (!isContinuation(next)) return 0;
    point = point << 6 | (next & 0x3F);
  }
  static constexpr std::uint32_t kLeast[] = {0, 0, 0xA0, 0x800, 0x10000};
  if (point < kLeast[length] || point > 0x10FFFF) return 0;
  if (point >= 0xD800 && point <= 0xDFFF) return 0;
  return length;
}

void appendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

bool isPrintableAscii(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F;
}

}  // namespace

void appendShownText(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    auto byte = static_cast<unsigned char>(text[at]);
    if (isPrintableAscii(byte)) {
      // A run of them, nearly always the whole text, in one append.
      std::size_t end = at + 1;
      while (end < text.size() && isPrintableAscii(static_cast<unsigned char>(text[end]))) ++end;
      out.append(text.substr(at, end - at));
      at = end;
    } else if (std::size_t length = byte >= 0x80 ? printableSequence(text, at) : 0) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      appendEscaped(out, byte);
      ++at;
    }
  }
}

std::string shownText(std::string_view text) {
  std::string out;
  appendShownText(out, text);
  return out;
}

}  // namespace scenery
