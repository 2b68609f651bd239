// A small writer of one JSON text (RFC 8259) on one line: objects, arrays,
// integers, doubles written so that they read back as the same double, and
// strings of any bytes. Commas are placed by the writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace lister {

class JsonWriter {
 public:
  explicit JsonWriter(std::FILE* out) : out_(out) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The name of the next member of the object being written.
  void key(std::string_view name);
  void value(std::int64_t number);
  // The shortest form that reads back as the same double; null for a value
  // JSON cannot hold (infinite or not a number).
  void value(double number);
  void value(bool truth);
  // Each byte as the character of the same number, U+0000 to U+00FF:
  // quotes, backslashes, control characters and bytes above 126 escaped,
  // so the text is plain ASCII and any bytes survive the round trip.
  void string(std::string_view bytes);
  void null();

 private:
  // Writes the comma before a value that is not the first of its array.
  void separate();

  std::FILE* out_;
  // Whether the array or object being written has a value yet; one bit per
  // nesting level.
  std::uint64_t started_ = 0;
  int depth_ = 0;
  bool afterKey_ = false;
};

}  // namespace lister
