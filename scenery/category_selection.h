// Which sections and object types an operation applies to: 34 one-bit
// entries, 1 = selected, in three 16-bit words filled from the lowest bit
// of the first word up.
//
//   0-8    the nine sections in file order (Navaids ... Objects)
//   9      SEE Objects (changeable under Delete only)
//   10-33  object types A to X
#pragma once

#include <cstdint>
#include <optional>

#include "scenery/layout.h"

namespace scenery {

// The entry of a section: its place in file order.
constexpr int sectionEntry(SectionKind kind) {
  return static_cast<int>(kind);
}
inline constexpr int kObjectsEntry = sectionEntry(SectionKind::Objects);
inline constexpr int kSeeObjectsEntry = static_cast<int>(kSectionCount);
inline constexpr int kFirstTypeEntry = kSeeObjectsEntry + 1;
inline constexpr int kEntryCount = kFirstTypeEntry + kObjectTypeCount;
inline constexpr int kTypeEntryCount = kEntryCount - kFirstTypeEntry;
static_assert(kObjectsEntry == 8 && kSeeObjectsEntry == 9 && kFirstTypeEntry == 10);
static_assert(kEntryCount == 34);

// The entry of an object type letter, 'A' to 'X'.
constexpr int typeEntry(char typeLetter) {
  return kFirstTypeEntry + (typeLetter - 'A');
}

class CategorySelection {
 public:
  // Nothing is selected until selectAll(), which starts every pass.
  CategorySelection() = default;

  // An entry outside 0 to kEntryCount - 1 reads as not selected and is
  // never changed.
  bool selected(int entry) const;
  void setSelected(int entry, bool isSelected);
  void toggle(int entry);
  void selectAll();

  // One of the three 16-bit words that hold the entries; 0 for an index
  // other than 0, 1 or 2.
  std::uint16_t word(int index) const;

 private:
  static constexpr int kWordCount = 3;
  std::uint16_t words_[kWordCount] = {};
};

// The object type of an Objects record, 0 for A; none for a kind without.
inline std::optional<int> objectTypeOf(Bytes objectRecord) {
  return objectTypeIndex(objectKind(objectRecord));
}
// Whether an Objects record's object type is selected; a record without
// an object type is never held back. Inline: the pass asks it for every
// Objects record.
inline bool objectTypeSelected(const CategorySelection& selection, Bytes objectRecord) {
  std::optional<int> type = objectTypeOf(objectRecord);
  return !type || selection.selected(kFirstTypeEntry + *type);
}

}  // namespace scenery
