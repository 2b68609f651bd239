/*
 * Runs whole edits through the editor inside the test process, with scripted keys and scenery
 * files built in memory, and checks the exit status, the screen and the files left. Most tests put
 * a town in an EditorHarness, run it once and compare the result byte for byte with the old town
 * or with one built to match. The keys must follow the order of the prompts: the scenery name if
 * no argument gives it, the option, a CUT file name where one is needed, the marker answer, a
 * carriage return, and then the question about the centre or the MAP file.
 */
#include "editor/control/main_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/control/control_fixture.h"
#include "tests/support/editor_harness.h"

namespace scenery::testing {
namespace {

using Files = std::vector<std::string>;

// Every operation ends after its pass with "All done" and leaves the new
// file, the backup and the files the operation itself makes.
TEST(EditorRun, EveryOperationEndsWithAllDone) {
  // The last key answers a question that depends on the operation: whether the centre moves under
  // Move All, and whether a MAP file is made under Delete, Cut, Paste and Reorder. Move and Copy
  // end at the carriage return. Reorder cuts to a temporary file on its way, which must not show
  // in the listing.
  static const struct {
    const char* name;
    const char* keys;
    Files files;
  } kCases[] = {
      {"Move", "MY\r", {"GROUP.CUT", "TOWN.BAK", "TOWN.SC1"}},
      {"Move All", "AY\rN", {"GROUP.CUT", "TOWN.BAK", "TOWN.SC1"}},
      {"Delete", "DY\rN", {"GROUP.CUT", "TOWN.BAK", "TOWN.SC1"}},
      {"Delete with MAP", "DY\rY", {"GROUP.CUT", "TOWN.BAK", "TOWN.MAP", "TOWN.SC1"}},
      {"Copy", "CNEW\rY\r", {"GROUP.CUT", "NEW.CUT", "TOWN.BAK", "TOWN.SC1"}},
      {"Cut", "TNEW\rY\rN", {"GROUP.CUT", "NEW.CUT", "TOWN.BAK", "TOWN.SC1"}},
      {"Paste", "PGROUP\rY\rN", {"GROUP.CUT", "TOWN.BAK", "TOWN.SC1"}},
      {"Reorder with MAP", "RY\rY", {"GROUP.CUT", "TOWN.BAK", "TOWN.MAP", "TOWN.SC1"}},
  };
  // GROUP.CUT is put there for each case. Paste needs it as its source; for the others it stands
  // for a file the run has no business with, which must come through unchanged.
  ByteVector group = groupCut();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    ByteVector before = markedTown();
    editor.put("TOWN.SC1", before);
    editor.put("GROUP.CUT", group);
    EditorOutcome outcome = editor.run({"TOWN"}, c.keys);
    ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    // The message line is 80 columns wide, so 8 letters and 72 blanks fill it. Unlike a failure's
    // line, it has no blank in front.
    EXPECT_EQ(outcome.messageLine, std::string("All done") + std::string(72, ' '));
    EXPECT_EQ(outcome.errorOutput, "");
    EXPECT_EQ(editor.get("TOWN.BAK"), before);
    EXPECT_EQ(editor.get("GROUP.CUT"), group);
    EXPECT_EQ(editor.files(), c.files);
  }
}

// The one building, at (300, 300), lies outside the boundary markers, so the Move has nothing to
// shift and the markers are the whole difference between the two possible results. Saved markers
// stay at their old places.
TEST(EditorRun, OnlyYesSavesTheMarkers) {
  auto town = [](bool withMarkers) {
    SceneryBuilder builder;
    builder.add(SectionKind::Objects, object(6, at(300, 300)));
    if (withMarkers) addMarkers(builder);
    return builder.build();
  };
  static const struct {
    const char* answer;
    bool saved;
  } kCases[] = {{"y", true},   {"Y", true},  {"n", false}, {"N", false},
                {"\r", false}, {"x", false}, {"1", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.answer));
    EditorHarness editor;
    editor.put("TOWN.SC1", town(true));
    // For the "\r" case the keys are "M\r\r": the first carriage return is taken as a no, the
    // second is the one each case ends with.
    EditorOutcome outcome = editor.run({"TOWN"}, std::string("M") + c.answer + "\r");
    ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    EXPECT_EQ(editor.get("TOWN.SC1"), town(c.saved));
  }
}

TEST(EditorRun, OnlyYesMovesTheCentreUnderMoveAll) {
  // The key points are 1000 apart on both axes, so a centre at (10, 20) goes to (1010, 1020). A
  // plain Move doesn't take the centre along and has no answer for it among its keys.
  static const struct {
    const char* keys;
    Location centre;
  } kCases[] = {{"AY\rY", at(1010, 1020)},
                {"AY\ry", at(1010, 1020)},
                {"AY\rN", at(10, 20)},
                {"AY\r\r", at(10, 20)},
                {"MY\r", at(10, 20)}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    SceneryBuilder builder;
    builder.centre(at(10, 20));
    EditorHarness editor;
    editor.put("TOWN.SC1", addMarkers(builder).build());
    EditorOutcome outcome = editor.run({"TOWN"}, c.keys);
    ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    SceneryHeader header;
    ByteVector after = editor.get("TOWN.SC1");
    // The header is the first kHeaderSize bytes of the file, so the centre can be read back
    // without going through the sections.
    std::copy_n(after.begin(), kHeaderSize, header.bytes.begin());
    // The two axes have different values, 10 and 20, so a swap of them would show here.
    EXPECT_EQ(header.centre().u, c.centre.u);
    EXPECT_EQ(header.centre().v, c.centre.v);
  }
}

TEST(EditorRun, SceneryNameIsTakenWhole) {
  // The name has 13 letters, more than the 8 of a DOS file name, so a cut to that length would
  // show. A second argument is passed over at this level, although the built program refuses it as
  // an extra operand. In the typed name the blanks in front and the second word are not part of
  // the name.
  static const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* keys;
  } kCases[] = {
      {"argument", {"ABCDEFGHIJKLM"}, "MY\r"},
      {"argument and more", {"ABCDEFGHIJKLM", "OTHER"}, "MY\r"},
      {"typed", {}, "  ABCDEFGHIJKLM more\rMY\r"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    ByteVector before = markedTown();
    editor.put("ABCDEFGHIJKLM.SC1", before);
    EditorOutcome outcome = editor.run(c.arguments, c.keys);
    ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    // The blank at the end of the searched text makes sure that the shown name stops right after
    // its extension.
    EXPECT_NE(outcome.screen.find("Source File: ABCDEFGHIJKLM.SC1 "), std::string::npos);
    EXPECT_EQ(editor.get("ABCDEFGHIJKLM.BAK"), before);
    EXPECT_EQ(editor.files(), (Files{"ABCDEFGHIJKLM.BAK", "ABCDEFGHIJKLM.SC1"}));
  }
}

// Notes where the cursor and the message line stand when a word is read.
class WordProbe final : public keldrin::Terminal {
 public:
  explicit WordProbe(keldrin::MemoryTerminal& inner) : inner_(inner) {}
  void clear() override { inner_.clear(); }
  void setPosition(int row, int column) override { inner_.setPosition(row, column); }
  void write(std::string_view text) override { inner_.write(text); }
  int readKey() override { return inner_.readKey(); }
  int readKeyEcho() override { return inner_.readKeyEcho(); }
  std::optional<std::string> readWord(std::size_t maxLength) override {
    // A row of 0 means that no word has been read yet, so later words don't overwrite the first
    // one's notes. They are taken before the call below, since reading the word can move the
    // cursor and change the line.
    if (firstWordRow == 0) {
      firstWordRow = inner_.cursorRow();
      firstWordColumn = inner_.cursorColumn();
      firstWordLine = inner_.row(24);
    }
    return inner_.readWord(maxLength);
  }
  void writeErrorLine(std::string_view text) override { inner_.writeErrorLine(text); }
  // The one call that is not passed on to the inner terminal.
  void flush() override {}

  int firstWordRow = 0;
  int firstWordColumn = 0;
  std::string firstWordLine;

 private:
  // Held by reference, so the inner terminal has to outlive the probe.
  keldrin::MemoryTerminal& inner_;
};

TEST(EditorRun, NamePromptTakesTheNameRightBehindIt) {
  EditorHarness editor;
  editor.put("TOWN.SC1", markedTown());
  // The name is followed by <ESC> at the menu, which ends the run with status 1 and nothing
  // written once the prompt has been seen.
  keldrin::MemoryTerminal terminal("TOWN\r\x1b");
  WordProbe probe(terminal);
  // runEditor is called directly, because the harness takes keys and leaves no place to put the
  // probe in between.
  EXPECT_EQ(keldrin::runEditor(probe, editor.fileSystem(), {}), 1);
  std::string prompt = "Enter Scenery file name (.SC1 is assumed):";
  EXPECT_EQ(probe.firstWordLine, prompt + std::string(80 - prompt.size(), ' '));
  EXPECT_EQ(probe.firstWordRow, 24);
  // Columns count from 1 and the prompt has 42 characters, so the name starts in column 43 with no
  // blank between.
  EXPECT_EQ(probe.firstWordColumn, 43);
  EXPECT_EQ(editor.files(), Files{"TOWN.SC1"});
}

TEST(EditorRun, NoNameTypedEndsTheRun) {
  // Blanks, tabs and line ends are skipped while a name is looked for, so the second input ends
  // the same way as no input at all.
  static const char* const kCases[] = {"", "  \r\n\t "};
  for (const char* keys : kCases) {
    SCOPED_TRACE(::testing::PrintToString(keys));
    EditorHarness editor;
    editor.put("TOWN.SC1", markedTown());
    EditorOutcome outcome = editor.run({}, keys);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.messageLine, failureLine("No scenery file name given"));
    EXPECT_EQ(editor.get("TOWN.SC1"), markedTown());
    EXPECT_EQ(editor.files(), Files{"TOWN.SC1"});
  }
}

// A name from the command line, or the one a link leads to, is shown on
// the screen escaped as descriptions are: a C1 control, a byte that is not
// UTF-8 cannot reach the terminal raw.
TEST(EditorRun, OddNamesReachTheScreenEscaped) {
  // The literals are split after \x9b because a hex escape takes in all the hex digits that follow
  // it: "\x9b2J" in one piece would read the 2 as part of the escape.
  const struct {
    const char* name;
    std::string given;
    bool exists;
    std::string shown;
  } kCases[] = {
      {"8-bit CSI",
       "\x9b"
       "2J",
       true, "\\x9B2J.SC1"},
      {"Latin-1 byte", "caf\xe9", true, "caf\\xE9.SC1"},
      {"missing, in a message",
       "\xc2\x9b"
       "31m",
       false, "Unable to open source file \\xC2\\x9B31m.SC1 : "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    // No markers: the run ends at once, with the screen left as it was.
    if (c.exists) editor.put(c.given + ".SC1", SceneryBuilder().build());
    EditorOutcome outcome = editor.run({c.given}, "MN\r");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.screen.find(c.shown), std::string::npos) << outcome.screen;
    // Searches for either raw byte. The third name is valid UTF-8 for a C1 control, and its second
    // byte is 0x9b, so this check covers it too.
    EXPECT_EQ(outcome.screen.find_first_of("\x9b\xe9"), std::string::npos);
  }
}

}  // namespace
}  // namespace scenery::testing
