/*
 * Streams JSON straight to a FILE, so calls must come in document order, with one value after each
 * key and an end for each begin; none of this is checked. Values and keys pass through separate,
 * which decides on the comma.
 */
#include "lister/json_writer.h"

#include <charconv>
#include <cmath>

namespace lister {

void JsonWriter::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (depth_ == 0) return;
  std::uint64_t bit = std::uint64_t{1} << (depth_ - 1);
  // In [1,2] the level's bit is clear at 1, so no comma is written, and set at 2, so one is.
  if (started_ & bit) std::fputc(',', out_);
  started_ |= bit;
}

void JsonWriter::beginObject() {
  separate();
  std::fputc('{', out_);
  ++depth_;
  started_ &= ~(std::uint64_t{1} << (depth_ - 1));
}

void JsonWriter::endObject() {
  --depth_;
  std::fputc('}', out_);
}

void JsonWriter::beginArray() {
  separate();
  std::fputc('[', out_);
  ++depth_;
  started_ &= ~(std::uint64_t{1} << (depth_ - 1));
}

void JsonWriter::endArray() {
  --depth_;
  std::fputc(']', out_);
}

void JsonWriter::key(std::string_view name) {
  string(name);
  std::fputc(':', out_);
  afterKey_ = true;
}

void JsonWriter::value(std::int64_t number) {
  separate();
  std::fprintf(out_, "%lld", static_cast<long long>(number));
}

void JsonWriter::value(double number) {
  // Tested before separate, because null calls it too and a second call could add a comma.
  if (!std::isfinite(number)) return null();
  separate();
  char text[32];
  std::to_chars_result written = std::to_chars(text, text + sizeof text, number);
  std::fwrite(text, 1, static_cast<std::size_t>(written.ptr - text), out_);
}

void JsonWriter::value(bool truth) {
  separate();
  std::fputs(truth ? "true" : "false", out_);
}

void JsonWriter::null() {
  separate();
  std::fputs("null", out_);
}

void JsonWriter::string(std::string_view bytes) {
  separate();
  std::fputc('"', out_);
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      std::fputc('\\', out_);
      std::fputc(byte, out_);
    } else if (byte < 0x20 || byte > 0x7E) {
      std::fprintf(out_, "\\u%04x", byte);
    } else {
      std::fputc(byte, out_);
    }
  }
  std::fputc('"', out_);
}

}  // namespace lister
