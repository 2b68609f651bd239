/*
 * Counts the records read per entry and draws the counts in batches: reading only adds to them,
 * and the start of a section draws those that changed before it puts up its message.
 */
#include "editor/control/screen_progress.h"

#include <algorithm>

#include "editor/screens/screen_frame.h"
#include "editor/screens/selection_screen.h"

namespace keldrin {

void ScreenProgress::sectionStarted(const char* message) {
  showCounts();
  putMessage(screen_, message);
}

void ScreenProgress::recordRead(int entry) {
  count(entry);
}

void ScreenProgress::objectTypeRead(int type) {
  count(scenery::kFirstTypeEntry + type);
}

void ScreenProgress::count(int entry) {
  if (entry < 0 || entry >= scenery::kEntryCount) return;
  auto index = static_cast<std::size_t>(entry);
  ++counts_[index];
  changedAt_[index] = ++changes_;
}

void ScreenProgress::showCounts() {
  std::array<int, scenery::kEntryCount> changed{};
  std::size_t changedCount = 0;
  for (int entry = 0; entry < scenery::kEntryCount; ++entry)
    if (changedAt_[static_cast<std::size_t>(entry)] != 0) changed[changedCount++] = entry;
  // Oldest change first: entries read as 5, 2, 5 are drawn 2, then 5, since the second 5 renewed
  // its stamp.
  std::sort(changed.begin(), changed.begin() + static_cast<std::ptrdiff_t>(changedCount),
            [this](int a, int b) {
              return changedAt_[static_cast<std::size_t>(a)] <
                     changedAt_[static_cast<std::size_t>(b)];
            });
  for (std::size_t i = 0; i < changedCount; ++i) {
    auto index = static_cast<std::size_t>(changed[i]);
    showEntryCount(screen_, changed[i], counts_[index]);
    // Zero marks the entry as drawn; its count stays, so the next drawing shows the running total.
    changedAt_[index] = 0;
  }
}

}  // namespace keldrin
