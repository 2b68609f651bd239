/*
 * Checks the selection bits and how they decide whether an object passes by its type. The first
 * test pins the storage: entry n is bit n % 16 of word n / 16. The fixture's tests then write a
 * kind into a record, switch type entries on and off, and ask objectTypeSelected for the outcome.
 */
#include "scenery/category_selection.h"

#include <gtest/gtest.h>

#include "scenery/byte_order.h"
#include "scenery/record_stream.h"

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
    // The other two words must stay zero, which also shows that a new selection starts with
    // nothing selected.
    for (int word = 0; word < 3; ++word) {
      EXPECT_EQ(selection.word(word), word == c.word ? c.bits : 0u) << "word " << word;
    }
    selection.toggle(c.entry);
    EXPECT_FALSE(selection.selected(c.entry));
  }
  CategorySelection all = selectedAll();
  // Two full words and two bits of the third make 34 entries, 0 to 33.
  EXPECT_EQ(all.word(0), 0xFFFF);
  EXPECT_EQ(all.word(1), 0xFFFF);
  EXPECT_EQ(all.word(2), 0x0003);
}

// Holds one record and one selection, which selected() puts together. A test gets a fresh pair,
// but the cases looped over inside a test share it.
class ObjectTypeFilter : public ::testing::Test {
 protected:
  void holdObject(std::uint16_t kind) { putLe16(record.bytes(), kObjectKindAt, kind); }
  bool selected() const { return objectTypeSelected(selection, record.bytes()); }

  RecordBuffer record;
  CategorySelection selection;
};

// The expected letters follow (kind - 2) / 2, counted from A: 24 gives 11, L, and both 48 and 49
// give 23, X.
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
    EXPECT_EQ(objectTypeOf(record.bytes()), c.type - 'A');
    // Undoes the previous case, which left a single type entry on.
    selection.selectAll();
    EXPECT_TRUE(selected());
    selection.setSelected(typeEntry(c.type), false);
    EXPECT_FALSE(selected());
    // Only its own entry counts.
    for (char other = 'A'; other <= 'X'; ++other) selection.setSelected(typeEntry(other), true);
    selection.setSelected(typeEntry(c.type), false);
    EXPECT_FALSE(selected());
    for (char other = 'A'; other <= 'X'; ++other) selection.setSelected(typeEntry(other), false);
    selection.setSelected(typeEntry(c.type), true);
    EXPECT_TRUE(selected());
  }
}

TEST_F(ObjectTypeFilter, KindsWithoutATypeAreNeverHeldBack) {
  for (char type = 'A'; type <= 'X'; ++type) selection.setSelected(typeEntry(type), false);
  // These stand just outside the typed kinds 2 to 49 and at the ends of the 16-bit range.
  for (int kind : {0, 1, 50, 0xFFFF}) {
    SCOPED_TRACE(kind);
    holdObject(static_cast<std::uint16_t>(kind));
    EXPECT_TRUE(selected());
    EXPECT_EQ(objectTypeOf(record.bytes()), std::nullopt);
  }
}

}  // namespace
}  // namespace scenery
