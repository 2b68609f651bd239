// A pass's progress on the selection screen: each section's message on the
// message line, the counts of records read beside the sections and types.
//
// A count is drawn when its section ends (before the next section's
// message) or when the progress ends, not at every record: the screen then
// holds what drawing every record would leave, cells and cursor alike,
// whenever the editor next reads a key or shows a failure, for a small part
// of the output. A pass takes a millisecond or two, so the output goes to
// the screen once, when the progress ends, and the pass's last screen shows
// while its files are synced.
#pragma once

#include <array>
#include <cstdint>

#include "editor/core/pass.h"
#include "editor/screens/terminal.h"
#include "scenery/category_selection.h"

namespace keldrin {

class ScreenProgress final : public PassProgress {
 public:
  explicit ScreenProgress(Terminal& screen) : screen_(screen) {}
  // Draws what is not drawn yet, also when a failure ends the pass, and
  // sends it to the screen.
  ~ScreenProgress() override {
    showCounts();
    screen_.flush();
  }
  ScreenProgress(const ScreenProgress&) = delete;
  ScreenProgress& operator=(const ScreenProgress&) = delete;

  void sectionStarted(const char* message) override;
  void recordRead(int entry) override;
  void objectTypeRead(int type) override;
  // Draws the counts changed since they were last drawn, in the order of
  // their last change, so that the cursor ends where the last one leaves it.
  void showCounts();

 private:
  void count(int entry);

  Terminal& screen_;
  std::array<std::uint16_t, scenery::kEntryCount> counts_{};
  // When each count last changed and was not drawn since; 0 when drawn.
  std::array<std::uint32_t, scenery::kEntryCount> changedAt_{};
  std::uint32_t changes_ = 0;
};

}  // namespace keldrin
