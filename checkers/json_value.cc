/*
 * Reads JSON strictly in one pass by recursive descent and reports what it meets as events to a
 * handler. One handler builds a tree from those events, with a stack of pointers to the values
 * still open; others can be given to scanJson to do without the tree. A false result from any step
 * unwinds the whole reading, whether the text was wrong or the handler asked to stop.
 */
#include "checkers/json_value.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <utility>

namespace checkers {
namespace {

// Byte by byte, as the member names are short: no library compare, so
// that none of the checker's work reaches a fuzzer's compare hooks.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

class JsonReader {
 public:
  JsonReader(std::string_view text, JsonHandler& handler) : text_(text), handler_(handler) {}

  bool read(std::string& error) {
    // Refuses bytes above 0x7E anywhere, even in strings, before the handler sees an event. The
    // cast matters where char is signed: a byte such as 0xE9 would be negative and slip through.
    for (std::size_t at = 0; at < text_.size(); ++at) {
      if (static_cast<unsigned char>(text_[at]) > 0x7E) {
        error = "byte outside printable ASCII at byte " + std::to_string(at);
        return false;
      }
    }
    space();
    if (value(0)) {
      space();
      if (at_ == text_.size()) return true;
      fail("text after the value");
    }
    // Empty when the handler stopped the reading, which tells a stop from a fault in the text.
    error = error_;
    return false;
  }

 private:
  // Bounds the recursion. The outermost value has depth 0, so 65 arrays may be nested, but the
  // innermost must be empty, as an item in it would have depth 65.
  static constexpr int kMaxDepth = 64;

  // Keeps the first error only. It always returns false, so that callers can report and leave in
  // one statement.
  bool fail(const char* what) {
    if (error_.empty() && !stopped_) error_ = std::string(what) + " at byte " + std::to_string(at_);
    return false;
  }
  // The handler's answer: false stops the reading with no error of ours.
  bool handled(bool goOn) {
    if (!goOn) stopped_ = true;
    return goOn;
  }
  bool more() const { return at_ < text_.size(); }
  // The end of the text reads as a zero byte, which matches no token, so callers need no bounds
  // check of their own.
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
    // Near the end substr gives a shorter piece, so "tru" fails by its size. Letters after the
    // word are left to the caller, which finds no comma, bracket or end there.
    if (!sameText(text_.substr(at_, w.size()), w)) return fail("unknown word");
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

  bool value(int depth) {
    if (depth > kMaxDepth) return fail("nested too deep");
    switch (next()) {
      case '{':
        return object(depth);
      case '[':
        return array(depth);
      case '"':
        // The handler gets a view of decoded_, which the next string overwrites, so it must copy
        // what it wants to keep.
        return string() && handled(handler_.string(decoded_));
      case 't':
        return word("true") && handled(handler_.boolean(true));
      case 'f':
        return word("false") && handled(handler_.boolean(false));
      case 'n':
        return word("null") && handled(handler_.null());
      default: {
        double number = 0;
        return this->number(number) && handled(handler_.number(number));
      }
    }
  }

  // Whether the object whose names start at `first` already has `name`.
  bool seenName(std::size_t first, std::string_view name) const {
    for (std::size_t i = first; i < nameSpans_.size(); ++i)
      if (sameText(std::string_view(names_).substr(nameSpans_[i].first, nameSpans_[i].second),
                   name))
        return true;
    return false;
  }

  bool object(int depth) {
    take('{');
    if (!handled(handler_.beginObject())) return false;
    // This object's names, kept until it ends, to find one used twice.
    std::size_t firstName = nameSpans_.size();
    // Names work as a stack shared by all open objects. In {"a":{"b":1},"c":2} names_ is "ab"
    // inside the inner object and is cut back to "a" when it ends, so "c" is compared with "a"
    // alone.
    std::size_t namesFrom = names_.size();
    bool ok = members(depth, firstName);
    nameSpans_.resize(firstName);
    names_.resize(namesFrom);
    return ok && handled(handler_.endObject());
  }

  bool members(int depth, std::size_t firstName) {
    space();
    if (take('}')) return true;
    for (;;) {
      space();
      if (next() != '"') return fail("member name expected");
      std::size_t nameAt = at_;
      if (!string()) return false;
      if (seenName(firstName, decoded_)) {
        at_ = nameAt;
        return fail("member name used twice");
      }
      nameSpans_.emplace_back(names_.size(), decoded_.size());
      names_ += decoded_;
      if (!handled(handler_.key(decoded_))) return false;
      space();
      if (!take(':')) return fail("':' expected");
      space();
      if (!value(depth + 1)) return false;
      space();
      if (take('}')) return true;
      // After a comma the loop requires another name, so a trailing comma is an error.
      if (!take(',')) return fail("',' or '}' expected");
    }
  }

  bool array(int depth) {
    take('[');
    if (!handled(handler_.beginArray())) return false;
    space();
    if (take(']')) return handled(handler_.endArray());
    for (;;) {
      space();
      if (!value(depth + 1)) return false;
      space();
      if (take(']')) return handled(handler_.endArray());
      if (!take(',')) return fail("',' or ']' expected");
    }
  }

  // The string at the reading position, decoded into decoded_.
  bool string() {
    decoded_.clear();
    take('"');
    while (more()) {
      // A run of plain characters at once.
      std::size_t plain = at_;
      while (plain < text_.size() && text_[plain] != '"' && text_[plain] != '\\' &&
             static_cast<unsigned char>(text_[plain]) >= 0x20)
        ++plain;
      decoded_.append(text_.data() + at_, plain - at_);
      at_ = plain;
      if (!more()) break;
      char c = text_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
      if (c != '\\') {
        decoded_ += c;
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
        decoded_ += static_cast<char>(code);
      } else {
        // The two strings run in parallel: 'n' is at index 5 in the first, and index 5 of the
        // second is a line feed.
        static constexpr std::string_view kEscapes = "\"\\/bfnrt";
        static constexpr std::string_view kMeanings = "\"\\/\b\f\n\r\t";
        std::size_t which = kEscapes.find(escape);
        if (which == std::string_view::npos) return fail("bad escape");
        decoded_ += kMeanings[which];
      }
    }
    return fail("unclosed string");
  }

  bool number(double& into) {
    std::size_t start = at_;
    take('-');
    // Nothing more is taken after a leading zero, so in "01" the 1 is left over and the caller
    // rejects it.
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
    // The grammar is checked above. A value beyond a double's range is
    // rare enough for strtod, which gives it as infinity or zero.
    std::from_chars_result read = std::from_chars(text_.data() + start, text_.data() + at_, into);
    // When the value is out of range from_chars leaves the result untouched. strtod needs a
    // terminated string, hence the copy; 1e999 becomes infinity.
    if (read.ec != std::errc())
      into = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
    return true;
  }

  std::string_view text_;
  JsonHandler& handler_;
  std::size_t at_ = 0;
  std::string error_;
  bool stopped_ = false;
  std::string decoded_;  // the last string or name read
  // The names of the objects open, one after the other, and each name's
  // place in them.
  std::string names_;
  // Offset and length rather than views, since names_ may move its characters as it grows.
  std::vector<std::pair<std::size_t, std::size_t>> nameSpans_;
};

// The tree of a document, from the reader's events.
class TreeBuilder final : public JsonHandler {
 public:
  bool beginObject() override { return open(JsonValue::Type::Object); }
  bool key(std::string_view name) override {
    // The member is added with an empty value, which place then hands to the event that follows.
    open_.back()->members.push_back(JsonMember{std::string(name), {}});
    return true;
  }
  bool endObject() override { return close(); }
  bool beginArray() override { return open(JsonValue::Type::Array); }
  bool endArray() override { return close(); }
  bool null() override {
    // Sets no type: a new value is taken to be null already.
    place();
    return true;
  }
  bool boolean(bool value) override {
    JsonValue& into = place();
    into.type = JsonValue::Type::Boolean;
    into.boolean = value;
    return true;
  }
  bool number(double value) override {
    JsonValue& into = place();
    into.type = JsonValue::Type::Number;
    into.number = value;
    return true;
  }
  bool string(std::string_view text) override {
    JsonValue& into = place();
    into.type = JsonValue::Type::String;
    into.text = text;
    return true;
  }

  JsonValue root;

 private:
  // The value the next event fills: the root, an array's new item or the
  // member just named. Only the innermost open value grows, so the
  // pointers to the values around it stay valid.
  JsonValue& place() {
    if (open_.empty()) return root;
    JsonValue& parent = *open_.back();
    if (parent.type == JsonValue::Type::Array) return parent.items.emplace_back();
    return parent.members.back().value;
  }
  bool open(JsonValue::Type type) {
    JsonValue& value = place();
    value.type = type;
    // Later events go into this value until close removes it.
    open_.push_back(&value);
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::vector<JsonValue*> open_;
};

}  // namespace

// False with an empty error means that the handler stopped the reading. Events sent before a fault
// was found are not taken back.
bool scanJson(std::string_view text, JsonHandler& handler, std::string& error) {
  return JsonReader(text, handler).read(error);
}

// The pointer leads into this value's own members, so it lasts only as long as they stay
// unchanged. Null when no member has the name.
const JsonValue* JsonValue::member(std::string_view name) const {
  for (const auto& [key, value] : members)
    if (sameText(key, name)) return &value;
  return nullptr;
}

std::optional<JsonValue> readJson(std::string_view text, std::string& error) {
  TreeBuilder builder;
  if (!scanJson(text, builder, error)) return std::nullopt;
  // The move is written out because root is a member of a local, which a plain return would copy.
  return std::move(builder.root);
}

}  // namespace checkers
