/*
 * Reads keys and words from a byte source that cannot be asked to take a byte back. Both kinds of
 * read go through ScriptedInput::nextByte, which ends the input on an interrupt and drops the LF
 * of a CR LF whose CR ended the last word's line.
 */
#include "editor/screens/scripted_input.h"

#include "editor/screens/input_wait.h"
#include "editor/screens/terminal.h"

namespace keldrin {
namespace {

bool isBlank(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' ||
         byte == '\f';
}

bool isLineBreak(unsigned char byte) {
  return byte == '\n' || byte == '\r';
}

}  // namespace

std::optional<unsigned char> StringByteSource::nextByte() {
  if (position_ >= bytes_.size()) return std::nullopt;
  return static_cast<unsigned char>(bytes_[position_++]);
}

std::optional<unsigned char> ScriptedInput::nextByte() {
  if (interruptNoted()) return std::nullopt;
  std::optional<unsigned char> byte = source_.nextByte();
  // The LF is looked for only when another byte is wanted, so a line ended by a lone CR does not
  // wait for more input.
  if (lineFeedMayFollow_) {
    lineFeedMayFollow_ = false;
    if (byte == '\n') byte = source_.nextByte();
  }
  return byte;
}

int ScriptedInput::readKey() {
  std::optional<unsigned char> byte = nextByte();
  if (!byte) return kKeyEndOfInput;
  if (isLineBreak(*byte)) return kKeyEnter;
  return *byte;
}

std::optional<std::string> ScriptedInput::readWord(std::size_t maxLength) {
  std::optional<unsigned char> byte = nextByte();
  while (byte && isBlank(*byte)) byte = nextByte();
  if (!byte) return std::nullopt;
  std::string word;
  for (; byte && !isBlank(*byte); byte = nextByte()) {
    // Characters over the limit are read but dropped: with maxLength 3, "abcdef gh" gives "abc".
    if (word.size() < maxLength) word.push_back(static_cast<char>(*byte));
  }
  while (byte && !isLineBreak(*byte)) byte = nextByte();
  lineFeedMayFollow_ = byte == '\r';
  // An interrupt discards even a complete word, while the plain end of input keeps it.
  if (interruptNoted()) return std::nullopt;
  return word;
}

}  // namespace keldrin
