#include "editor/sections/object_type_filter.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/screens/memory_terminal.h"
#include "scenery/byte_order.h"

namespace keldrin {
namespace {

class ObjectTypeFilter : public ::testing::Test {
 protected:
  void holdObject(std::uint16_t kind) {
    scenery::putLe16(run->record.bytes(), scenery::kObjectKindAt, kind);
  }
  std::string countAt(int row, int column, int length) const {
    return terminal.row(row).substr(static_cast<std::size_t>(column - 1),
                                    static_cast<std::size_t>(length));
  }

  MemoryTerminal terminal;
  std::unique_ptr<keldrin::Run> run = std::make_unique<keldrin::Run>(terminal);
};

TEST_F(ObjectTypeFilter, PairsOfKindsFollowTheirTypeEntry) {
  static const struct {
    const char* name;
    std::uint16_t kind;
    char type;
  } kCases[] = {
      {"2 is A", 2, 'A'},   {"3 is A", 3, 'A'},   {"24 is L", 24, 'L'}, {"26 is M", 26, 'M'},
      {"33 is P", 33, 'P'}, {"34 is Q", 34, 'Q'}, {"48 is X", 48, 'X'}, {"49 is X", 49, 'X'},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    holdObject(c.kind);
    run->selection.selectAll();
    EXPECT_TRUE(objectTypeSelected(*run));
    run->selection.setSelected(typeEntry(c.type), false);
    EXPECT_FALSE(objectTypeSelected(*run));
    // Only its own entry counts.
    for (char other = 'A'; other <= 'X'; ++other)
      run->selection.setSelected(typeEntry(other), true);
    run->selection.setSelected(typeEntry(c.type), false);
    EXPECT_FALSE(objectTypeSelected(*run));
    for (char other = 'A'; other <= 'X'; ++other)
      run->selection.setSelected(typeEntry(other), false);
    run->selection.setSelected(typeEntry(c.type), true);
    EXPECT_TRUE(objectTypeSelected(*run));
  }
}

TEST_F(ObjectTypeFilter, KindsWithoutATypeAreNeverHeldBack) {
  for (char type = 'A'; type <= 'X'; ++type) run->selection.setSelected(typeEntry(type), false);
  for (std::uint16_t kind : {0, 1, 50, 0xFFFF}) {
    SCOPED_TRACE(kind);
    holdObject(kind);
    EXPECT_TRUE(objectTypeSelected(*run));
    countObjectType(*run);
  }
  // Nothing counted, nothing shown.
  for (int row = 1; row <= kScreenRows; ++row)
    EXPECT_EQ(terminal.row(row), std::string(kScreenColumns, ' ')) << row;
}

TEST_F(ObjectTypeFilter, CountsStandLeftOfTheirTypes) {
  static const struct {
    const char* name;
    std::uint16_t kind;
    int row;
    int column;
  } kCases[] = {
      {"A", 3, 9, 20},     {"L", 25, 20, 20},   {"M", 26, 9, 49},
      {"P", 0x20, 12, 49}, {"Q", 0x23, 13, 49}, {"X", 48, 20, 49},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    holdObject(c.kind);
    countObjectType(*run);
    EXPECT_EQ(countAt(c.row, c.column, 3), "  1");
    countObjectType(*run);
    EXPECT_EQ(countAt(c.row, c.column, 3), "  2");
  }
}

TEST_F(ObjectTypeFilter, ACountOf1000TakesFourColumns) {
  holdObject(0x21);
  for (int i = 0; i < 999; ++i) countObjectType(*run);
  EXPECT_EQ(countAt(12, 49, 4), "999 ");
  countObjectType(*run);
  EXPECT_EQ(countAt(12, 48, 6), " 1000 ");
}

}  // namespace
}  // namespace keldrin
