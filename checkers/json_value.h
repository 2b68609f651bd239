// A reader of the JSON documents SCNLIST writes into a tree, strict where
// the documents promise more than RFC 8259 asks: pure ASCII text, no
// member name twice in one object, strings of code points U+0000 to U+00FF
// only (one byte each). The lister's fuzz target compares the tree with
// the file; it throws nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace checkers {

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
