/*
 * Judges a text in two passes that share one cursor, `at_`: the first decodes every character, the
 * second starts again at byte 0 and follows the markup from the declaration through the root
 * element to the end. A parsing step leaves `at_` just behind what it read; on a fault it records
 * a message and returns false, which its callers hand straight up. Names are kept as views into
 * the text, and the elements still open form a stack of such views, against which end tags are
 * matched.
 */
#include "checkers/xml_check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace checkers {
namespace {

// Byte by byte, for the same reason as XmlChecker::starts.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Serves one text: error_ keeps the first fault and is never cleared.
class XmlChecker {
 public:
  explicit XmlChecker(std::string_view text) : text_(text) {}

  // An empty string when the text is well-formed, else what is wrong and
  // at which byte.
  std::string check() {
    // This goes first because the later steps look at single bytes. In UTF-8 no byte of a longer
    // character is below 0x80, so a '<' or a quote found later is that character and not a piece
    // of another.
    if (!validCharacters()) return error_;
    if (starts("<?xml")) {
      std::size_t end = text_.find("?>", at_);
      if (end == std::string_view::npos) return fail("unclosed XML declaration");
      at_ = end + 2;
    }
    if (!misc()) return error_;
    if (at_ >= text_.size() || text_[at_] != '<') return fail("no root element");
    if (!element()) return error_;
    if (!misc()) return error_;
    // misc stops at the first byte that is neither white space nor a comment, so a second root
    // element or stray text leaves at_ short of the end.
    if (at_ != text_.size()) return fail("content after the root element");
    return {};
  }

 private:
  std::string fail(const char* what) {
    if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(at_);
    return error_;
  }
  bool failed(const char* what) {
    fail(what);
    return false;
  }
  // Byte by byte: no library compare, whose hooks a fuzzer watches, in
  // the loop over every byte of the document.
  bool starts(std::string_view prefix) const {
    // The subtraction is unsigned, so at_ must never pass the end. At the end it gives 0 and any
    // non-empty prefix fails, which spares callers a check of their own.
    if (text_.size() - at_ < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (text_[at_ + i] != prefix[i]) return false;
    return true;
  }

  static bool allowedCharacter(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
  }

  // Every character is one XML allows, in well-formed UTF-8.
  bool validCharacters() {
    for (at_ = 0; at_ < text_.size();) {
      auto byte = static_cast<std::uint8_t>(text_[at_]);
      // The lead byte's range gives the length. 0x80 to 0xBF are continuation bytes, and 0xC0 and
      // 0xC1 could only begin overlong forms, so these get 0.
      std::size_t length = byte < 0x80    ? 1
                           : byte >= 0xF0 ? 4
                           : byte >= 0xE0 ? 3
                           : byte >= 0xC2 ? 2
                                          : 0;
      if (length == 0 || at_ + length > text_.size()) return failed("bad UTF-8");
      // The mask drops the length marks of the lead byte: 0x1F, 0x0F or 0x07 remain for 2, 3 or 4
      // bytes. 0xC3 0xA9 gives 3 here, then 3 << 6 | 0x29 = 0xE9.
      std::uint32_t c = length == 1 ? byte : static_cast<std::uint32_t>(byte & (0x7F >> length));
      for (std::size_t i = 1; i < length; ++i) {
        auto next = static_cast<std::uint8_t>(text_[at_ + i]);
        if ((next & 0xC0) != 0x80) return failed("bad UTF-8");
        c = c << 6 | (next & 0x3F);
      }
      if (!allowedCharacter(c)) return failed("a character XML does not allow");
      at_ += length;
    }
    at_ = 0;
    return true;
  }

  void spaces() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
      ++at_;
  }

  bool comment() {
    // XML allows "--" in a comment only as part of its end, so the first one found must be "-->".
    // "<!-- a -- b -->" fails, and the error names the byte where the comment begins.
    std::size_t end = text_.find("--", at_ + 4);
    if (end == std::string_view::npos || text_.substr(end, 3) != "-->")
      return failed("bad comment");
    at_ = end + 3;
    return true;
  }

  // White space and comments around the root element.
  bool misc() {
    for (;;) {
      spaces();
      if (!starts("<!--")) return true;
      if (!comment()) return false;
    }
  }

  static bool nameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
  }
  static bool nameChar(char c) {
    return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }

  bool name(std::string_view& out) {
    std::size_t start = at_;
    if (at_ >= text_.size() || !nameStart(text_[at_])) return failed("bad name");
    while (at_ < text_.size() && nameChar(text_[at_])) ++at_;
    out = text_.substr(start, at_ - start);
    return true;
  }

  // A reference after '&': a predefined entity or a character reference.
  bool reference() {
    std::size_t end = text_.find(';', at_);
    if (end == std::string_view::npos) return failed("unterminated reference");
    std::string_view body = text_.substr(at_ + 1, end - at_ - 1);
    static constexpr std::array<std::string_view, 5> kEntities = {"amp", "lt", "gt", "quot",
                                                                  "apos"};
    bool known = false;
    for (std::string_view entity : kEntities) known = known || body == entity;
    if (!known) {
      bool hex = body.substr(0, 2) == "#x";
      std::string_view digits = body.substr(hex ? 2 : 1);
      if (body.empty() || body[0] != '#' || digits.empty() || digits.size() > 8)
        return failed("unknown reference");
      // At most eight digits get here, so even 0xFFFFFFFF fits. "&#x41;" has the digits "41" and
      // gives 4 * 16 + 1 = 65.
      std::uint32_t value = 0;
      for (char c : digits) {
        int digit = c >= '0' && c <= '9'          ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
        if (digit < 0) return failed("bad character reference");
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      }
      if (!allowedCharacter(value)) return failed("reference to a character XML does not allow");
    }
    // at_ moves only now, so a fault above names the byte of the '&'.
    at_ = end + 1;
    return true;
  }

  bool attributeValue() {
    if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\''))
      return failed("unquoted attribute value");
    // Only the quote that opened the value closes it; the other kind may stand inside.
    char quote = text_[at_++];
    while (at_ < text_.size() && text_[at_] != quote) {
      if (text_[at_] == '<') return failed("'<' in an attribute value");
      if (text_[at_] == '&') {
        if (!reference()) return false;
      } else {
        ++at_;
      }
    }
    if (at_ >= text_.size()) return failed("unterminated attribute value");
    ++at_;
    return true;
  }

  // A start tag's attributes up to '>' or "/>"; `empty` tells which.
  bool attributes(bool& empty) {
    attributeNames_.clear();
    for (;;) {
      // Comparing with this position shows whether there was any white space: a="1"b="2" fails at
      // the b, while "/>" and ">" need none before them.
      std::size_t before = at_;
      spaces();
      if (starts("/>") || starts(">")) {
        empty = starts("/>");
        at_ += empty ? 2 : 1;
        return true;
      }
      if (at_ == before) return failed("no space before an attribute");
      std::string_view attribute;
      if (!name(attribute)) return false;
      for (std::string_view seen : attributeNames_)
        if (sameName(seen, attribute)) return failed("repeated attribute");
      attributeNames_.push_back(attribute);
      spaces();
      if (!starts("=")) return failed("attribute without '='");
      ++at_;
      spaces();
      if (!attributeValue()) return false;
    }
  }

  // One element and everything in it, iteratively so that deep nesting
  // cannot exhaust the stack.
  bool element() {
    open_.clear();
    // The body comes before the test because open_ is empty until the root's start tag is read.
    // The loop ends when the root's end tag empties it again, or after one turn for a root such as
    // "<a/>".
    do {
      // Character data up to the next markup, reference or "]]>".
      while (at_ < text_.size() && text_[at_] != '<' && text_[at_] != '&' && text_[at_] != ']')
        ++at_;
      if (starts("<!--")) {
        if (!comment()) return false;
      } else if (starts("</")) {
        at_ += 2;
        std::string_view closing;
        if (!name(closing)) return false;
        spaces();
        if (!starts(">")) return failed("bad end tag");
        ++at_;
        if (open_.empty() || !sameName(open_.back(), closing))
          return failed("end tag does not match");
        open_.pop_back();
      } else if (starts("<")) {
        // Comments and end tags are dealt with above, so a name must follow: "<!DOCTYPE",
        // "<![CDATA[" and "<?" all end as a bad name.
        ++at_;
        std::string_view opened;
        if (!name(opened)) return false;
        bool empty = false;
        if (!attributes(empty)) return false;
        if (!empty) open_.push_back(opened);
      } else if (starts("&")) {
        if (!reference()) return false;
      } else if (starts("]]>")) {
        return failed("']]>' in character data");
      } else if (at_ >= text_.size()) {
        return failed("unclosed element");
      } else {
        // Only a ']' that does not begin "]]>" gets here. Stepping over one byte at a time still
        // finds the "]]>" within "]]]>".
        ++at_;
      }
    } while (!open_.empty());
    return true;
  }

  // The caller's bytes, not copied: open_ and attributeNames_ point into them, so they must stay
  // in place while the checker runs.
  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
  std::vector<std::string_view> open_;
  std::vector<std::string_view> attributeNames_;
};

}  // namespace

std::string xmlWellFormednessError(std::string_view text) {
  return XmlChecker(text).check();
}

}  // namespace checkers
