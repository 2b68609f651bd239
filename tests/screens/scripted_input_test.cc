/*
 * Checks how keys and words are taken from a plain stream of bytes. A key is one byte, while a
 * word takes its whole line, so the tests mix the two to see where the reading stopped. The last
 * test covers the echo of the in-memory terminal.
 */
#include "editor/screens/scripted_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/screens/terminal.h"
#include "tests/support/memory_terminal.h"

namespace keldrin {
namespace {

TEST(ScriptedInput, EachKeyIsTheNextByte) {
  StringByteSource bytes("m\r\n\x1bY \x7f");
  ScriptedInput input(bytes);
  // Seven bytes give seven keys. End of input is then returned again on a second call, so a caller
  // may ask more than once.
  const int kExpected[] = {'m', kKeyEnter, kKeyEnter,      kKeyEscape,    'Y',
                           ' ', 0x7f,      kKeyEndOfInput, kKeyEndOfInput};
  for (int expected : kExpected) EXPECT_EQ(input.readKey(), expected);
}

// A word read followed by a key read: what the word gave, and which key
// came after its line.
TEST(ScriptedInput, WordSkipsBlanksIsCutAndTakesItsLine) {
  static const struct {
    const char* name;
    const char* script;
    std::size_t maxLength;
    std::optional<std::string> word;
    int nextKey;
  } kCases[] = {
      {"plain word", "TOWN\nM", 12, "TOWN", 'M'},
      {"leading blanks and empty lines", " \t\n\r\n  TOWN\nM", 12, "TOWN", 'M'},
      {"rest of the line discarded", "GROUP more words\nM", 8, "GROUP", 'M'},
      {"word cut to its length", "ABCDEFGHIJKLMNOP\nM", 12, "ABCDEFGHIJKL", 'M'},
      {"cut to eight", "GROUP.CUT\nM", 8, "GROUP.CU", 'M'},
      {"CR ends the line", "TOWN\rM", 12, "TOWN", 'M'},
      {"CR LF ends the line", "TOWN\r\nM", 12, "TOWN", 'M'},
      {"word at the end of input", "TOWN", 12, "TOWN", kKeyEndOfInput},
      {"only blanks", "  \n\n ", 12, std::nullopt, kKeyEndOfInput},
      {"no input", "", 12, std::nullopt, kKeyEndOfInput},
      {"line without break", "TOWN rest", 12, "TOWN", kKeyEndOfInput},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    StringByteSource bytes(c.script);
    ScriptedInput input(bytes);
    EXPECT_EQ(input.readWord(c.maxLength), c.word);
    // The key shows how much input the word used up. After TOWN, CR, LF it must be M: the pair
    // counts as one line end, and its LF must not be left over as an <ENTER>.
    EXPECT_EQ(input.readKey(), c.nextKey);
  }
}

// Unlike the end of a word's line, a CR read as a key does not take the LF behind it, so the pair
// gives two <ENTER> keys.
TEST(ScriptedInput, LineFeedAfterAKeyCrIsAKeyOfItsOwn) {
  StringByteSource bytes("\r\nA");
  ScriptedInput input(bytes);
  EXPECT_EQ(input.readKey(), kKeyEnter);
  EXPECT_EQ(input.readKey(), kKeyEnter);
  EXPECT_EQ(input.readKey(), 'A');
}

TEST(MemoryTerminal, EchoWritesPrintableKeysOnly) {
  MemoryTerminal terminal(
      "y\r\x1b\x7f"
      "Z");
  terminal.setPosition(18, 20);
  const int kExpected[] = {'y', kKeyEnter, kKeyEscape, 0x7f, 'Z', kKeyEndOfInput};
  for (int expected : kExpected) EXPECT_EQ(terminal.readKeyEcho(), expected);
  EXPECT_EQ(terminal.row(18).substr(19, 3), "yZ ");
  // Only y and Z are written, so the cursor moves from column 20 to 22; the control keys, 0x7f and
  // end of input do not move it.
  EXPECT_EQ(terminal.cursorColumn(), 22);
}

}  // namespace
}  // namespace keldrin
