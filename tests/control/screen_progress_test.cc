/*
 * Drives a ScreenProgress over an in-memory terminal and checks where its counts and messages
 * land. The fixture keeps one progress and one terminal per test, so counts add up over the cases
 * of a table. Reading a record only raises a count; showCounts, the next section's message or the
 * end of the progress draws it, so a check has to follow one of these.
 */
#include "editor/control/screen_progress.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "editor/screens/screen_frame.h"
#include "editor/screens/selection_screen.h"
#include "tests/support/memory_terminal.h"

namespace keldrin {
namespace {

class Progress : public ::testing::Test {
 protected:
  // Rows and columns count from 1, so column 1 is offset 0 of the row's text. substr throws if the
  // column starts beyond the end of that text.
  std::string textAt(int row, int column, int length) const {
    return terminal.row(row).substr(static_cast<std::size_t>(column - 1),
                                    static_cast<std::size_t>(length));
  }

  MemoryTerminal terminal;
  // Has to stay below terminal: members are destroyed in reverse order, so the terminal is still
  // there when the ending progress draws its last counts.
  ScreenProgress progress{terminal};
};

TEST_F(Progress, SectionCountsStandInColumnOneOfTheirRows) {
  static const struct {
    const char* name;
    int entry;
    int row;
  } kCases[] = {
      {"Navaids", 0, 16},   {"Polygons", 1, 14},     {"Rivers", 2, 10},
      {"Roads", 3, 9},      {"Lines", 4, 13},        {"Runways", 5, 15},
      {"Mountains", 6, 12}, {"Timing Gates", 7, 17}, {"Objects", 8, 11},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    progress.recordRead(c.entry);
    progress.showCounts();
    EXPECT_EQ(textAt(c.row, 1, 4), "  1 ");
    progress.recordRead(c.entry);
    progress.showCounts();
    EXPECT_EQ(textAt(c.row, 1, 4), "  2 ");
  }
}

TEST_F(Progress, TypeCountsStandLeftOfTheirTypes) {
  static const struct {
    const char* name;
    int type;
    // The cases fit two blocks of twelve rows from row 9, at columns 20 and 49: type 16 stands at
    // row 9 + (16 - 12) = 13.
    int row;
    int column;
  } kCases[] = {
      {"A", 0, 9, 20},   {"L", 11, 20, 20}, {"M", 12, 9, 49},
      {"P", 15, 12, 49}, {"Q", 16, 13, 49}, {"X", 23, 20, 49},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    progress.objectTypeRead(c.type);
    progress.showCounts();
    EXPECT_EQ(textAt(c.row, c.column, 3), "  1");
    progress.objectTypeRead(c.type);
    progress.showCounts();
    EXPECT_EQ(textAt(c.row, c.column, 3), "  2");
  }
}

TEST_F(Progress, ACountOf1000TakesFourColumns) {
  for (int i = 0; i < 999; ++i) progress.objectTypeRead(15);
  progress.showCounts();
  EXPECT_EQ(textAt(12, 49, 4), "999 ");
  progress.objectTypeRead(15);
  progress.showCounts();
  // The fourth digit goes to the right: the number fills columns 49 to 52, and 48 and 53 stay
  // blank.
  EXPECT_EQ(textAt(12, 48, 6), " 1000 ");
}

// The counts are drawn at the next section's message and when the
// progress ends: the screen is then what drawing every count at once leaves,
// each cell and the cursor.
TEST(ProgressDrawing, LeavesTheScreenOfDrawingEveryCountAtOnce) {
  // A number of records read for an entry; entry -1: the next section.
  struct Read {
    int entry;
    int times;
  };
  // The two cases with 1000 differ in order because the cursor is compared too, and it depends on
  // which count was drawn last.
  static const struct {
    const char* name;
    std::vector<Read> reads;
  } kCases[] = {
      {"one section", {{3, 5}}},
      {"objects and their types",
       {{8, 2}, {scenery::kFirstTypeEntry + 4, 1}, {8, 1}, {scenery::kFirstTypeEntry + 15, 2}}},
      {"a count of 1000, then another type",
       {{scenery::kFirstTypeEntry + 4, 1000}, {scenery::kFirstTypeEntry + 15, 3}}},
      {"another type, then a count of 1000",
       {{scenery::kFirstTypeEntry + 15, 3}, {scenery::kFirstTypeEntry + 4, 1000}}},
      {"two sections", {{0, 2}, {-1, 0}, {1, 3}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryTerminal drawnAtOnce;
    MemoryTerminal deferred;
    std::array<int, scenery::kEntryCount> counts{};
    {
      // The enclosing block ends the progress before the screens are compared, which draws the
      // counts still waiting.
      ScreenProgress progress(deferred);
      progress.sectionStarted("Processing Objects");
      showMessage(drawnAtOnce, "Processing Objects");
      for (const Read& read : c.reads) {
        // Such an entry has times 0, so the loop below is skipped and -1 never becomes an index
        // into counts.
        if (read.entry < 0) {
          progress.sectionStarted("Processing Polygons");
          showMessage(drawnAtOnce, "Processing Polygons");
        }
        for (int i = 0; i < read.times; ++i) {
          if (read.entry >= scenery::kFirstTypeEntry)
            progress.objectTypeRead(read.entry - scenery::kFirstTypeEntry);
          else
            progress.recordRead(read.entry);
          showEntryCount(drawnAtOnce, read.entry, ++counts[static_cast<std::size_t>(read.entry)]);
        }
      }
    }
    EXPECT_EQ(deferred.screenText(), drawnAtOnce.screenText());
    EXPECT_EQ(deferred.cursorRow(), drawnAtOnce.cursorRow());
    EXPECT_EQ(deferred.cursorColumn(), drawnAtOnce.cursorColumn());
  }
}

TEST_F(Progress, SectionMessageGoesOnTheMessageLine) {
  progress.sectionStarted("Processing Roads");
  // The message has 16 characters; the 17th shows that a blank follows it.
  EXPECT_EQ(terminal.row(24).substr(0, 17), "Processing Roads ");
}

}  // namespace
}  // namespace keldrin
