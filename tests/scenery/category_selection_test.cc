#include "scenery/category_selection.h"

#include <gtest/gtest.h>

namespace scenery {
namespace {

CategorySelection selectedAll() {
  CategorySelection selection;
  selection.selectAll();
  return selection;
}

TEST(CategorySelection, EntriesFillThreeWordsFromTheLowestBit) {
  static const struct {
    int entry;
    int word;
    unsigned bits;
  } kCases[] = {{0, 0, 0x0001},  {15, 0, 0x8000}, {16, 1, 0x0001},
                {31, 1, 0x8000}, {32, 2, 0x0001}, {33, 2, 0x0002}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entry);
    CategorySelection selection;
    selection.setSelected(c.entry, true);
    for (int word = 0; word < 3; ++word) {
      EXPECT_EQ(selection.word(word), word == c.word ? c.bits : 0u) << "word " << word;
    }
    selection.toggle(c.entry);
    EXPECT_FALSE(selection.selected(c.entry));
  }
  CategorySelection all = selectedAll();
  EXPECT_EQ(all.word(0), 0xFFFF);
  EXPECT_EQ(all.word(1), 0xFFFF);
  EXPECT_EQ(all.word(2), 0x0003);
}

}  // namespace
}  // namespace scenery
