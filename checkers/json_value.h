// A reader of the JSON documents SCNLIST writes, strict where the
// documents promise more than RFC 8259 asks: pure ASCII text, no member
// name twice in one object, strings of code points U+0000 to U+00FF only
// (one byte each). It hands what it meets to a handler in document order
// (scanJson), so a checker can judge a large document as it goes, or
// builds a tree of it (readJson). It throws nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace checkers {

// What the reader meets, in document order; strings and member names
// decoded, one byte for each code point, valid only during the call. Each
// returns false to stop the reading, the handler then knowing why.
class JsonHandler {
 public:
  virtual bool beginObject() = 0;
  virtual bool key(std::string_view name) = 0;
  virtual bool endObject() = 0;
  virtual bool beginArray() = 0;
  virtual bool endArray() = 0;
  virtual bool null() = 0;
  virtual bool boolean(bool value) = 0;
  virtual bool number(double value) = 0;
  virtual bool string(std::string_view text) = 0;

 protected:
  ~JsonHandler() = default;
};

// True when `text` is one JSON value with nothing after it but white space
// and the handler never stopped. Else false, with `error` saying what is
// wrong with the text and at which byte, or empty when the handler stopped.
bool scanJson(std::string_view text, JsonHandler& handler, std::string& error);

struct JsonMember;

struct JsonValue {
  enum class Type { Null, Boolean, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  double number = 0;
  // A string's bytes, one for each code point.
  std::string text;
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;

  bool isNull() const { return type == Type::Null; }
  // The member called `name`, or nothing (also when this is no object).
  const JsonValue* member(std::string_view name) const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// The document's tree, or nothing with `error` saying what is wrong and at
// which byte.
std::optional<JsonValue> readJson(std::string_view text, std::string& error);

}  // namespace checkers
