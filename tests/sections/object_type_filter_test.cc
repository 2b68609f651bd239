/*
 * Checks which entry of the category selection decides whether an object record is selected. The
 * fixture writes a kind into a record buffer, and selected() asks the filter about that buffer and
 * the current selection. Kinds 2 to 49 share the 24 types A to X in pairs, and kinds outside that
 * range have no type.
 */
#include "editor/sections/object_type_filter.h"

#include <gtest/gtest.h>

#include "scenery/byte_order.h"
#include "scenery/record_stream.h"

namespace keldrin {
namespace {

class ObjectTypeFilter : public ::testing::Test {
 protected:
  void holdObject(std::uint16_t kind) {
    scenery::putLe16(record.bytes(), scenery::kObjectKindAt, kind);
  }
  bool selected() const { return objectTypeSelected(selection, record.bytes()); }

  scenery::RecordBuffer record;
  scenery::CategorySelection selection;
};

TEST_F(ObjectTypeFilter, PairsOfKindsFollowTheirTypeEntry) {
  // Each row agrees with kind / 2 - 1 as the distance from A: 33 / 2 - 1 = 15 is P, and 34 / 2 - 1
  // = 16 is Q.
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
    EXPECT_EQ(objectTypeOf(record.bytes()), c.type - 'A');
    selection.selectAll();
    EXPECT_TRUE(selected());
    selection.setSelected(scenery::typeEntry(c.type), false);
    EXPECT_FALSE(selected());
    // Only its own entry counts.
    for (char other = 'A'; other <= 'X'; ++other)
      selection.setSelected(scenery::typeEntry(other), true);
    // The loop above also switched this type's own entry on, so it has to be switched off again.
    selection.setSelected(scenery::typeEntry(c.type), false);
    EXPECT_FALSE(selected());
    for (char other = 'A'; other <= 'X'; ++other)
      selection.setSelected(scenery::typeEntry(other), false);
    selection.setSelected(scenery::typeEntry(c.type), true);
    EXPECT_TRUE(selected());
  }
}

TEST_F(ObjectTypeFilter, KindsWithoutATypeAreNeverHeldBack) {
  for (char type = 'A'; type <= 'X'; ++type) selection.setSelected(scenery::typeEntry(type), false);
  // 1 and 50 lie just outside the typed range at either end.
  for (std::uint16_t kind : {0, 1, 50, 0xFFFF}) {
    SCOPED_TRACE(kind);
    holdObject(kind);
    EXPECT_TRUE(selected());
    EXPECT_EQ(objectTypeOf(record.bytes()), std::nullopt);
  }
}

}  // namespace
}  // namespace keldrin
