#include "checkers/json_check.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace checkers {
namespace {

class JsonChecker {
 public:
  explicit JsonChecker(std::string_view text) : text_(text) {}

  // An empty string when the text is one JSON value, else what is wrong
  // and at which byte.
  std::string check() {
    space();
    if (!value(0)) return error_;
    space();
    if (at_ != text_.size()) return fail("text after the value");
    return {};
  }

 private:
  // Deeper nesting than any document of ours is refused, so that a
  // damaged text cannot exhaust the stack.
  static constexpr int kMaxDepth = 64;

  std::string fail(const char* what) {
    if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(at_);
    return error_;
  }
  bool failed(const char* what) {
    fail(what);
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
    while (more() && (next() == ' ' || next() == '\t' || next() == '\n' || next() == '\r')) ++at_;
  }
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return failed("unknown word");
    at_ += w.size();
    return true;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  static bool hex(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

  bool value(int depth) {
    if (depth > kMaxDepth) return failed("nested too deep");
    switch (next()) {
      case '{':
        return object(depth);
      case '[':
        return array(depth);
      case '"':
        return string();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }

  bool object(int depth) {
    take('{');
    space();
    if (take('}')) return true;
    for (;;) {
      space();
      if (next() != '"') return failed("member name expected");
      if (!string()) return false;
      space();
      if (!take(':')) return failed("':' expected");
      space();
      if (!value(depth + 1)) return false;
      space();
      if (take('}')) return true;
      if (!take(',')) return failed("',' or '}' expected");
    }
  }

  bool array(int depth) {
    take('[');
    space();
    if (take(']')) return true;
    for (;;) {
      space();
      if (!value(depth + 1)) return false;
      space();
      if (take(']')) return true;
      if (!take(',')) return failed("',' or ']' expected");
    }
  }

  bool string() {
    take('"');
    while (more()) {
      auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return failed("control character in a string");
      if (c != '\\') continue;
      char escape = next();
      ++at_;
      if (escape == 'u') {
        for (int i = 0; i < 4; ++i, ++at_)
          if (!hex(next())) return failed("bad \\u escape");
      } else if (std::string_view("\"\\/bfnrt").find(escape) == std::string_view::npos) {
        return failed("bad escape");
      }
    }
    return failed("unclosed string");
  }

  bool number() {
    take('-');
    if (take('0')) {
    } else if (digit(next())) {
      while (digit(next())) ++at_;
    } else {
      return failed("value expected");
    }
    if (take('.')) {
      if (!digit(next())) return failed("digit expected after '.'");
      while (digit(next())) ++at_;
    }
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digit(next())) return failed("digit expected in the exponent");
      while (digit(next())) ++at_;
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

std::string jsonError(std::string_view text) {
  return JsonChecker(text).check();
}

}  // namespace checkers
