#include "scenery/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace scenery {
namespace {

// What a terminal would take as a control, or could not read as UTF-8,
// comes out as \xNN; every well-formed printable character as it is.
TEST(ShownText, EscapesControlsAndWhatIsNotUtf8) {
  const struct {
    const char* name;
    std::string text;
    std::string shown;
  } kCases[] = {
      {"plain", "TOWN.SC1", "TOWN.SC1"},
      {"colour sequence", "\x1b[31mRED.SC1", "\\x1B[31mRED.SC1"},
      {"line feed, tab, bell, DEL", "a\nb\tc\ad\x7f", "a\\x0Ab\\x09c\\x07d\\x7F"},
      {"8-bit CSI alone",
       "x\x9b"
       "2J",
       "x\\x9B2J"},
      {"C1 control in UTF-8",
       "x\xc2\x9b"
       "2J",
       "x\\xC2\\x9B2J"},
      {"Latin-1 byte alone", "caf\xe9", "caf\\xE9"},
      {"accents in UTF-8", "Z\xc3\xbcrich \xc5\x81\xc3\xb3\x64\xc5\xba",
       "Z\xc3\xbcrich \xc5\x81\xc3\xb3\x64\xc5\xba"},
      {"Cyrillic, continuation bytes 0x80 to 0x9F", "\xd0\x93\xd0\xbe\xd1\x80\xd0\xbe\xd0\xb4",
       "\xd0\x93\xd0\xbe\xd1\x80\xd0\xbe\xd0\xb4"},
      {"four bytes", "\xf0\x9f\x97\xba.SC1", "\xf0\x9f\x97\xba.SC1"},
      {"overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
      {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"cut short at the end", "ab\xe2\x82", "ab\\xE2\\x82"},
      {"lead then ASCII", "\xe2(x", "\\xE2(x"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownText(c.text), c.shown);
  }
}

}  // namespace
}  // namespace scenery
