/*
 * Checks the screen on which categories and object types are chosen, and the key loop that changes
 * the choice. The tests draw the screen into an in-memory terminal, feed it scripted keys, and
 * compare the rows, the marks and the resulting selection. Drawing comes before the key loop, with
 * the same selection and the same operation flag, since the loop updates marks on a screen that is
 * already there. A recording terminal placed in between notes where the cursor waits for each key.
 */
#include "editor/screens/selection_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/screens/screen_test_util.h"
#include "tests/support/memory_terminal.h"

namespace keldrin {
namespace {

using testing::expectedRow;

const std::string kRule(80, '-');

scenery::CategorySelection allSelected() {
  scenery::CategorySelection selection;
  selection.selectAll();
  return selection;
}

TEST(SelectionScreen, DrawsTheScreenWithEveryMarkSet) {
  MemoryTerminal terminal;
  drawSelectionScreen(terminal, "TOWN.SC1", "GROUP.CUT", false, allSelected());
  // Each entry has its mark directly before its key: in column 5 for the categories and in columns
  // 24 and 53 for the types. All of them are + here because everything is selected.
  const std::pair<int, std::string> kRows[] = {
      {5, expectedRow({{6, "Source File: TOWN.SC1"}, {51, "Cut File: GROUP.CUT"}})},
      {6, kRule},
      {7, expectedRow({{4, "CATEGORIES     |"}, {39, "OBJECT TYPES"}})},
      {8, std::string(18, '-') + "+" + std::string(61, '-')},
      {9, expectedRow({{5, "+1-Roads      |"},
                       {24, "+A-Rect. Bldg. Flat     |    +M-Multiside Bldg. Flat"}})},
      {10, expectedRow({{5, "+2-Rivers     |"},
                        {24, "+B-Rect. Bldg. Peaked   |    +N-Multiside Bldg. Peaked"}})},
      {11, expectedRow(
               {{5, "+3-Objects    |"}, {24, "+C-'L' Bldg. Flat       |    +O-Control Tower"}})},
      {12,
       expectedRow({{5, "+4-Mountains  |"}, {24, "+D-'L' Bldg. Peaked     |    +P-Radio Tower"}})},
      {13, expectedRow({{5, "+5-Lines      |"}, {24, "+E-Rev. 'L' Bldg. Flat  |    +Q-Windsock"}})},
      {14, expectedRow({{5, "+6-Polygons   |"}, {24, "+F-Rev. 'L' Bldg. Peaked|    +R-Bridge"}})},
      {15, expectedRow({{5, "+7-Runways    |"},
                        {24, "+G-'T' Bldg. Flat       |    +S-Suspension Bridge"}})},
      {16, expectedRow(
               {{5, "+8-Navaids    |"}, {24, "+H-'T' Bldg. Peaked     |    +T-Coniferous Tree"}})},
      {17, expectedRow(
               {{5, "+9-Tim. Gates |"}, {24, "+I-'U' Bldg. Flat       |    +U-Deciduous Tree"}})},
      {18, expectedRow({{19, "|"}, {24, "+J-'U' Bldg. Peaked     |    +V-Automobile"}})},
      {19,
       expectedRow({{1, "__________________|"}, {24, "+K-'H' Bldg. Flat       |    +W-Fuel Box"}})},
      {20, expectedRow({{24, "+L-'H' Bldg. Peaked     |    +X-Thermal Generator"}})},
      {21, kRule},
      {22,
       expectedRow(
           {{1, "Select Categories/Types to be processed.  <ENTER> when done.  <ESC> to exit"}})},
      {23, kRule},
      {24, std::string(80, ' ')},
  };
  for (const auto& [row, text] : kRows) {
    SCOPED_TRACE(row);
    EXPECT_EQ(terminal.row(row), text);
  }
  EXPECT_EQ(terminal.row(1), expectedRow({{32, "KELDRIN - Rev. 1.9"}}));
}

// An empty cut name still leaves the Cut File label on row 5. Row 18 offers entry 0 under Delete
// only; otherwise its left part is blank up to the bar in column 19.
TEST(SelectionScreen, FileFieldsAndSeeObjectsLineDependOnTheOperation) {
  static const struct {
    const char* name;
    const char* cutName;
    bool deleteOperation;
    std::string row5;
    std::string row18Start;
  } kCases[] = {
      {"move", "", false, expectedRow({{6, "Source File: TOWN.SC1"}, {51, "Cut File: "}}),
       expectedRow({{19, "|"}}).substr(0, 19)},
      {"delete", "", true, expectedRow({{6, "Source File: TOWN.SC1"}, {51, "Cut File: "}}),
       "    +0-SEE Objects|"},
      {"reorder", "KELDRIN.$$$", false,
       expectedRow({{6, "Source File: TOWN.SC1"}, {51, "Cut File: KELDRIN.$$$"}}),
       expectedRow({{19, "|"}}).substr(0, 19)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryTerminal terminal;
    drawSelectionScreen(terminal, "TOWN.SC1", c.cutName, c.deleteOperation, allSelected());
    EXPECT_EQ(terminal.row(5), c.row5);
    // The first 19 columns are the category part with its bar; the types to the right are the same
    // for all operations.
    EXPECT_EQ(terminal.row(18).substr(0, 19), c.row18Start);
  }
}

// Forwards to a MemoryTerminal and notes where the cursor was at each key.
class KeyPositionRecorder final : public Terminal {
 public:
  // Keeps a reference, so the screen must outlive the recorder.
  explicit KeyPositionRecorder(MemoryTerminal& screen) : screen_(screen) {}
  void clear() override { screen_.clear(); }
  void setPosition(int row, int column) override { screen_.setPosition(row, column); }
  void write(std::string_view text) override { screen_.write(text); }
  int readKey() override {
    // Noted before the key is taken, so this is the place where the user would see the cursor
    // waiting.
    keyPositions.emplace_back(screen_.cursorRow(), screen_.cursorColumn());
    return screen_.readKey();
  }
  int readKeyEcho() override { return screen_.readKeyEcho(); }
  std::optional<std::string> readWord(std::size_t maxLength) override {
    return screen_.readWord(maxLength);
  }
  void writeErrorLine(std::string_view text) override { screen_.writeErrorLine(text); }
  // Nothing is held back here, as write has already passed the text on to the screen.
  void flush() override {}

  std::vector<std::pair<int, int>> keyPositions;

 private:
  MemoryTerminal& screen_;
};

// Type entries run from kFirstTypeEntry up to, but not including, kEntryCount.
std::vector<int> allTypes() {
  std::vector<int> entries;
  for (int entry = scenery::kFirstTypeEntry; entry < scenery::kEntryCount; ++entry)
    entries.push_back(entry);
  return entries;
}

std::vector<int> allTypesBut(int kept) {
  std::vector<int> entries = allTypes();
  std::erase(entries, kept);
  return entries;
}

// Takes the list by value, so the caller's list stays as it is and the longer copy is returned.
std::vector<int> with(std::vector<int> entries, int more) {
  entries.push_back(more);
  return entries;
}

TEST(SelectCategories, KeysChangeTheSelectionUntilEnter) {
  const int kObjects = scenery::kObjectsEntry;
  const int kQ = scenery::typeEntry('Q');
  // The deselected list names the entries that must be off at the end; every other entry must
  // still be on. Entry numbers do not follow the digits on the screen: key 1 switches entry 3.
  // Under 3Q, the 3 turns off Objects and all types, then Q turns on itself and Objects, which
  // leaves the other types off. A second Q turns off only Q, so Objects stays on with no type
  // selected.
  const struct {
    const char* name;
    const char* keys;
    bool deleteOperation;
    std::vector<int> deselected;
  } kCases[] = {
      {"enter at once", "\r", false, {}},
      {"section digits toggle their section", "1895\r", false, {3, 0, 7, 4}},
      {"a digit twice", "22\r", false, {}},
      {"3 deselects Objects and every type", "3\r", false, with(allTypes(), kObjects)},
      {"3 twice selects them again", "33\r", false, {}},
      {"a type selects Objects", "3Q\r", false, allTypesBut(kQ)},
      {"deselecting a type leaves Objects", "3QQ\r", false, allTypes()},
      {"lower case counts as upper case", "3q\r", false, allTypesBut(kQ)},
      {"a type toggles alone", "AX\r", false, {scenery::typeEntry('A'), scenery::typeEntry('X')}},
      {"0 toggles SEE Objects under Delete", "0\r", true, {scenery::kSeeObjectsEntry}},
      {"0 does nothing under Move", "0\r", false, {}},
      {"3 leaves SEE Objects", "3\r", true, with(allTypes(), kObjects)},
      {"other keys change nothing", "YZyz.,!- \t\x7f", false, {}},
      {"LF ends like CR", "1\n", false, {3}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryTerminal screen(std::string(c.keys) + "\r");
    KeyPositionRecorder terminal(screen);
    // Each case starts with everything selected, so a key pressed once switches its entry off and
    // pressed twice brings it back.
    scenery::CategorySelection selection = allSelected();
    drawSelectionScreen(terminal, "TOWN.SC1", "", c.deleteOperation, selection);
    ASSERT_TRUE(selectCategories(terminal, selection, c.deleteOperation));
    for (int entry = 0; entry < scenery::kEntryCount; ++entry) {
      bool expectDeselected =
          std::find(c.deselected.begin(), c.deselected.end(), entry) != c.deselected.end();
      EXPECT_EQ(selection.selected(entry), !expectDeselected) << "entry " << entry;
    }
    for (const auto& position : terminal.keyPositions) {
      // Column 75 holds the last character of the 75-character prompt in row 22. Redrawing marks
      // moves the cursor elsewhere, so it has to be put back before the next key is read.
      EXPECT_EQ(position, std::make_pair(22, 75));
    }
    // The message row stays blank, even for keys that have no meaning here.
    EXPECT_EQ(screen.row(24), std::string(80, ' '));
  }
}

TEST(SelectCategories, MarksFollowTheSelection) {
  MemoryTerminal terminal("3Q1\r");
  scenery::CategorySelection selection = allSelected();
  drawSelectionScreen(terminal, "TOWN.SC1", "", false, selection);
  ASSERT_TRUE(selectCategories(terminal, selection, false));
  static const struct {
    int row;
    int column;
    // After 3Q1, Roads is off (9, 5) and Objects is on again through Q (11, 5), while Navaids was
    // never touched (16, 5). Of the types checked, only Q at (13, 53) has its mark. At (18, 5)
    // there is a blank because entry 0 is not offered outside Delete.
    char mark;
  } kMarks[] = {{9, 5, ' '},  {11, 5, '+'},  {16, 5, '+'},  {18, 5, ' '},
                {9, 24, ' '}, {20, 24, ' '}, {13, 53, '+'}, {20, 53, ' '}};
  for (const auto& m : kMarks) {
    SCOPED_TRACE(std::to_string(m.row) + "," + std::to_string(m.column));
    EXPECT_EQ(terminal.at(m.row, m.column), m.mark);
  }
}

TEST(SelectCategories, EscapeOrEndOfInputClearsTheScreen) {
  static const struct {
    const char* name;
    // In the first case the <ENTER> behind the ESC must not count, because the loop has already
    // ended. Running out of keys has the same effect as <ESC>, so a script that is too short
    // cannot hang the loop or pass for an accepted selection.
    const char* keys;
  } kCases[] = {{"escape", "3\x1b\r"}, {"end of input", "3"}, {"no keys at all", ""}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryTerminal terminal(c.keys);
    scenery::CategorySelection selection = allSelected();
    drawSelectionScreen(terminal, "TOWN.SC1", "", false, selection);
    EXPECT_FALSE(selectCategories(terminal, selection, false));
    // A newly made terminal serves as the model of a cleared screen, with the cursor back at (1,
    // 1).
    EXPECT_EQ(terminal.screenText(), MemoryTerminal().screenText());
    EXPECT_EQ(terminal.cursorRow(), 1);
    EXPECT_EQ(terminal.cursorColumn(), 1);
  }
}

}  // namespace
}  // namespace keldrin
