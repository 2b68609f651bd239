/*
 * Checks what the shared drawing functions leave on an 80-column screen: the menu, the file name
 * fields, rules, the message line and failure texts. Each test draws into an in-memory terminal
 * and compares whole rows, blanks included, with rows put together by column. Where later output
 * depends on it, the cursor is checked too. One test covers the scrolling of the in-memory
 * terminal itself.
 */
#include "editor/screens/screen_frame.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/screens/screen_test_util.h"
#include "tests/support/memory_terminal.h"

namespace keldrin {
namespace {

using testing::expectedRow;

const std::string kRule(80, '-');
const std::string kBlankRow(80, ' ');

TEST(MenuScreen, DrawsEveryRow) {
  MemoryTerminal terminal;
  // Text already on the screen must be gone after drawing, as the rows are compared over their
  // full width.
  terminal.write("leftover text");
  drawMenuScreen(terminal);
  const std::string kRows[kScreenRows] = {
      expectedRow({{32, "KELDRIN - Rev. 1.9"}}),
      expectedRow({{25, "Scenery group editor for .SC1 files"}}),
      expectedRow({{30, "Free to use, copy and change"}}),
      kRule,
      expectedRow({{6, "Source File:"}}),
      kRule,
      kBlankRow,
      kBlankRow,
      kBlankRow,
      expectedRow({{5, "<M>ove Object Group   - Move a group of objects within a .SC1 file"}}),
      expectedRow({{5, "Move <A>ll Objects    - Move all objects within the .SC1 file"}}),
      expectedRow({{5, "<D>elete Object Group - Delete a group of objects from a .SC1 file"}}),
      expectedRow({{5, "<C>opy Object Group   - Copy a group from a .SC1 file to a .CUT file"}}),
      expectedRow({{5, "Cu<T> Object Group    - Cut a group from a .SC1 file to a .CUT file"}}),
      expectedRow({{5, "<P>aste Object Group  - Paste a .CUT file into a .SC1 file"}}),
      expectedRow({{5, "<R>eorder Object Group- Move selected group of objects to top of list"}}),
  };
  for (int row = 1; row <= kScreenRows; ++row) {
    SCOPED_TRACE(row);
    // Only the first 16 rows are listed. The rest of the array holds empty strings, not blank
    // rows, so they are compared with kBlankRow instead.
    EXPECT_EQ(terminal.row(row), row <= 16 ? kRows[row - 1] : kBlankRow);
  }
}

TEST(MenuScreen, FileNamesGoIntoTheirFields) {
  MemoryTerminal terminal;
  drawMenuScreen(terminal);
  showSourceFileName(terminal, "TOWN.SC1");
  // The menu draws the Source File label alone, so this call has to write the Cut File label as
  // well as the name. The label starts at column 51 and takes 10 columns, which puts the name at
  // 61.
  showCutFileName(terminal, "GROUP.CUT");
  EXPECT_EQ(terminal.row(5),
            expectedRow({{6, "Source File: TOWN.SC1"}, {51, "Cut File: GROUP.CUT"}}));
}

TEST(ScreenRows, RuleAndClearCoverTheWholeRow) {
  MemoryTerminal terminal;
  terminal.setPosition(7, 1);
  terminal.write(std::string(80, 'x'));
  drawRule(terminal, 7);
  EXPECT_EQ(terminal.row(7), kRule);
  clearRow(terminal, 7);
  EXPECT_EQ(terminal.row(7), kBlankRow);
  // Writing through column 80 must not spill into the next row.
  EXPECT_EQ(terminal.row(8), kBlankRow);
}

TEST(MessageLine, ShowMessageBlanksTheRowAndLeavesTheCursorBehindTheText) {
  // The prompt has 42 characters, so the cursor ends at column 43, ready for typing. Of the 82
  // characters in the last case, 80 fill row 24, bc goes to row 25 and the cursor stops at column
  // 3.
  static const struct {
    const char* name;
    std::string text;
    std::string row24;
    std::string row25;
    int cursorRow;
    int cursorColumn;
  } kCases[] = {
      {"prompt", "Enter Scenery file name (.SC1 is assumed):",
       expectedRow({{1, "Enter Scenery file name (.SC1 is assumed):"}}), kBlankRow, 24, 43},
      {"empty", "", kBlankRow, kBlankRow, 24, 1},
      {"line break", "All done\n", expectedRow({{1, "All done"}}), kBlankRow, 25, 1},
      {"past column 80", std::string(80, 'a') + "bc", std::string(80, 'a'),
       expectedRow({{1, "bc"}}), 25, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryTerminal terminal;
    // Fills row 24 to its end, so whatever the second message fails to blank shows up as #.
    showMessage(terminal, std::string(80, '#'));
    showMessage(terminal, c.text);
    EXPECT_EQ(terminal.row(24), c.row24);
    EXPECT_EQ(terminal.row(25), c.row25);
    EXPECT_EQ(terminal.cursorRow(), c.cursorRow);
    EXPECT_EQ(terminal.cursorColumn(), c.cursorColumn);
  }
}

TEST(MemoryTerminal, WritesBelowTheLastRowScrollTheScreenUp) {
  MemoryTerminal terminal;
  terminal.setPosition(1, 1);
  terminal.write("top");
  terminal.setPosition(2, 1);
  terminal.write("second");
  terminal.setPosition(25, 79);
  // x and y take columns 79 and 80 of the last row, and z forces a scroll by one row: the text of
  // row 1 is lost, row 2 moves to row 1, and xy moves to row 24.
  terminal.write("xyz");
  EXPECT_EQ(terminal.row(1), expectedRow({{1, "second"}}));
  EXPECT_EQ(terminal.row(24), expectedRow({{79, "xy"}}));
  EXPECT_EQ(terminal.row(25), expectedRow({{1, "z"}}));
  EXPECT_EQ(terminal.cursorRow(), 25);
  EXPECT_EQ(terminal.cursorColumn(), 2);
}

TEST(FailureMessage, TextFromColumnTwoAndReasonOnErrorOutput) {
  MemoryTerminal terminal;
  showMessage(terminal, "Processing Navaids");
  showFailure(terminal, "Unable to open source file TOWN.SC1 : ", "No such file or directory");
  // The earlier message is blanked, and the reason is kept off the screen; it goes to the error
  // output with a line feed added.
  EXPECT_EQ(terminal.row(24), expectedRow({{2, "Unable to open source file TOWN.SC1 : "}}));
  EXPECT_EQ(terminal.errorOutput(), "No such file or directory\n");
}

}  // namespace
}  // namespace keldrin
