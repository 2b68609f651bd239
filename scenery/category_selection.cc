/*
 * Packs the selection into 16-bit words: an entry divided by 16 picks the word, the remainder the
 * bit. Every change goes through setSelected, so its range check also covers toggle and selectAll.
 */
#include "scenery/category_selection.h"

namespace scenery {
namespace {

constexpr int kBitsPerWord = 16;

bool validEntry(int entry) {
  return entry >= 0 && entry < kEntryCount;
}

// Entry 33 is in word 33 / 16 = 2 at bit 33 % 16 = 1, mask 0x0002.
std::uint16_t entryBit(int entry) {
  return static_cast<std::uint16_t>(1u << (entry % kBitsPerWord));
}

}  // namespace

bool CategorySelection::selected(int entry) const {
  if (!validEntry(entry)) return false;
  return (words_[entry / kBitsPerWord] & entryBit(entry)) != 0;
}

void CategorySelection::setSelected(int entry, bool isSelected) {
  if (!validEntry(entry)) return;
  std::uint16_t& word = words_[entry / kBitsPerWord];
  word = static_cast<std::uint16_t>(isSelected ? word | entryBit(entry) : word & ~entryBit(entry));
}

std::uint16_t CategorySelection::word(int index) const {
  return index >= 0 && index < kWordCount ? words_[index] : 0;
}

void CategorySelection::toggle(int entry) {
  setSelected(entry, !selected(entry));
}

// Bits past the last entry stay 0, so word(2) is then 0x0003.
void CategorySelection::selectAll() {
  for (int entry = 0; entry < kEntryCount; ++entry) setSelected(entry, true);
}

}  // namespace scenery
