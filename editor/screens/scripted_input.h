// Keyboard input taken from a byte stream: standard input when it is not a
// terminal (descriptor_reader.h), or a string in tests. The contract:
//
// - A key read takes the next byte. CR and LF both read as kKeyEnter, byte
//   27 as kKeyEscape; there are no escape sequences.
// - A word read skips blanks and line breaks, takes the next word cut to at
//   most maxLength characters, then discards the rest of that line with its
//   line break (LF, CR, or CR LF).
// - The end of the input, or an interrupt, at any read gives kKeyEndOfInput
//   or nullopt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace keldrin {

// Keys that an echoing read writes on the screen.
constexpr bool isPrintableKey(int key) {
  return key >= 32 && key <= 126;
}

// Where input bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte; nullopt once the input has ended.
  virtual std::optional<unsigned char> nextByte() = 0;
};

// The bytes of a string, then the end of input.
class StringByteSource final : public ByteSource {
 public:
  explicit StringByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::optional<unsigned char> nextByte() override;

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

// Key and word reads by the contract above.
class ScriptedInput {
 public:
  explicit ScriptedInput(ByteSource& source) : source_(source) {}
  int readKey();
  std::optional<std::string> readWord(std::size_t maxLength);

 private:
  std::optional<unsigned char> nextByte();

  ByteSource& source_;
  // A word's line ended with CR: an LF right after it belongs to it.
  bool lineFeedMayFollow_ = false;
};

}  // namespace keldrin
