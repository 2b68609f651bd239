#include "editor/control/screen_progress.h"

#include "editor/screens/screen_frame.h"
#include "editor/screens/selection_screen.h"

namespace keldrin {

void ScreenProgress::sectionStarted(const char* message) {
  showMessage(screen_, message);
}

void ScreenProgress::recordRead(int entry) {
  count(entry);
}

void ScreenProgress::objectTypeRead(int type) {
  count(kFirstTypeEntry + type);
}

void ScreenProgress::count(int entry) {
  if (entry < 0 || entry >= kEntryCount) return;
  std::uint16_t& counted = counts_[static_cast<std::size_t>(entry)];
  showEntryCount(screen_, entry, ++counted);
}

}  // namespace keldrin
