#include "editor/control/screen_progress.h"

#include <gtest/gtest.h>

#include "editor/screens/memory_terminal.h"

namespace keldrin {
namespace {

class Progress : public ::testing::Test {
 protected:
  std::string textAt(int row, int column, int length) const {
    return terminal.row(row).substr(static_cast<std::size_t>(column - 1),
                                    static_cast<std::size_t>(length));
  }

  MemoryTerminal terminal;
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
    EXPECT_EQ(textAt(c.row, 1, 4), "  1 ");
    progress.recordRead(c.entry);
    EXPECT_EQ(textAt(c.row, 1, 4), "  2 ");
  }
}

TEST_F(Progress, TypeCountsStandLeftOfTheirTypes) {
  static const struct {
    const char* name;
    int type;
    int row;
    int column;
  } kCases[] = {
      {"A", 0, 9, 20},   {"L", 11, 20, 20}, {"M", 12, 9, 49},
      {"P", 15, 12, 49}, {"Q", 16, 13, 49}, {"X", 23, 20, 49},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    progress.objectTypeRead(c.type);
    EXPECT_EQ(textAt(c.row, c.column, 3), "  1");
    progress.objectTypeRead(c.type);
    EXPECT_EQ(textAt(c.row, c.column, 3), "  2");
  }
}

TEST_F(Progress, ACountOf1000TakesFourColumns) {
  for (int i = 0; i < 999; ++i) progress.objectTypeRead(15);
  EXPECT_EQ(textAt(12, 49, 4), "999 ");
  progress.objectTypeRead(15);
  EXPECT_EQ(textAt(12, 48, 6), " 1000 ");
}

TEST_F(Progress, SectionMessageGoesOnTheMessageLine) {
  progress.sectionStarted("Processing Roads");
  EXPECT_EQ(terminal.row(24).substr(0, 17), "Processing Roads ");
}

}  // namespace
}  // namespace keldrin
