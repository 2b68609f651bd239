#include "checkers/json_value.h"

#include <cstdlib>
#include <string>

namespace checkers {
namespace {

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> read(std::string& error) {
    for (std::size_t at = 0; at < text_.size(); ++at) {
      if (static_cast<unsigned char>(text_[at]) > 0x7E) {
        error = "byte outside printable ASCII at byte " + std::to_string(at);
        return std::nullopt;
      }
    }
    JsonValue root;
    space();
    if (value(root, 0)) {
      space();
      if (at_ == text_.size()) return root;
      fail("text after the value");
    }
    error = error_;
    return std::nullopt;
  }

 private:
  static constexpr int kMaxDepth = 64;

  bool fail(const char* what) {
    if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(at_);
    return false;
  }
  bool more() const { return at_ < text_.size(); }
  char next() const { return more() ? text_[at_] : '\0'; }
  bool take(char c) {
    if (next() != c) return false;
    ++at_;
    return true;
  }
  void space() {
    while (next() == ' ' || next() == '\t' || next() == '\n' || next() == '\r') ++at_;
  }
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return fail("unknown word");
    at_ += w.size();
    return true;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  static int hexValue(char c) {
    if (digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool value(JsonValue& into, int depth) {
    if (depth > kMaxDepth) return fail("nested too deep");
    switch (next()) {
      case '{':
        into.type = JsonValue::Type::Object;
        return object(into, depth);
      case '[':
        into.type = JsonValue::Type::Array;
        return array(into, depth);
      case '"':
        into.type = JsonValue::Type::String;
        return string(into.text);
      case 't':
        into.type = JsonValue::Type::Boolean;
        into.boolean = true;
        return word("true");
      case 'f':
        into.type = JsonValue::Type::Boolean;
        return word("false");
      case 'n':
        return word("null");
      default:
        into.type = JsonValue::Type::Number;
        return number(into.number);
    }
  }

  bool object(JsonValue& into, int depth) {
    take('{');
    space();
    if (take('}')) return true;
    for (;;) {
      space();
      std::string name;
      if (next() != '"') return fail("member name expected");
      std::size_t nameAt = at_;
      if (!string(name)) return false;
      if (into.member(name) != nullptr) {
        at_ = nameAt;
        return fail("member name used twice");
      }
      space();
      if (!take(':')) return fail("':' expected");
      space();
      into.members.push_back(JsonMember{std::move(name), {}});
      if (!value(into.members.back().value, depth + 1)) return false;
      space();
      if (take('}')) return true;
      if (!take(',')) return fail("',' or '}' expected");
    }
  }

  bool array(JsonValue& into, int depth) {
    take('[');
    space();
    if (take(']')) return true;
    for (;;) {
      space();
      into.items.emplace_back();
      if (!value(into.items.back(), depth + 1)) return false;
      space();
      if (take(']')) return true;
      if (!take(',')) return fail("',' or ']' expected");
    }
  }

  bool string(std::string& into) {
    take('"');
    while (more()) {
      char c = text_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
      if (c != '\\') {
        into += c;
        continue;
      }
      char escape = next();
      ++at_;
      if (escape == 'u') {
        int code = 0;
        for (int i = 0; i < 4; ++i, ++at_) {
          int digitValue = hexValue(next());
          if (digitValue < 0) return fail("bad \\u escape");
          code = code * 16 + digitValue;
        }
        if (code > 0xFF) return fail("code point above U+00FF");
        into += static_cast<char>(code);
      } else {
        static constexpr std::string_view kEscapes = "\"\\/bfnrt";
        static constexpr std::string_view kMeanings = "\"\\/\b\f\n\r\t";
        std::size_t which = kEscapes.find(escape);
        if (which == std::string_view::npos) return fail("bad escape");
        into += kMeanings[which];
      }
    }
    return fail("unclosed string");
  }

  bool number(double& into) {
    std::size_t start = at_;
    take('-');
    if (take('0')) {
    } else if (digit(next())) {
      while (digit(next())) ++at_;
    } else {
      return fail("value expected");
    }
    if (take('.')) {
      if (!digit(next())) return fail("digit expected after '.'");
      while (digit(next())) ++at_;
    }
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digit(next())) return fail("digit expected in the exponent");
      while (digit(next())) ++at_;
    }
    into = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

const JsonValue* JsonValue::member(std::string_view name) const {
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

std::optional<JsonValue> readJson(std::string_view text, std::string& error) {
  return JsonReader(text).read(error);
}

}  // namespace checkers
