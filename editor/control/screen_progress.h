// A pass's progress on the selection screen: each section's message on the
// message line, the counts of records read beside the sections and types.
#pragma once

#include <array>
#include <cstdint>

#include "editor/core/category_selection.h"
#include "editor/core/pass.h"
#include "editor/screens/terminal.h"

namespace keldrin {

class ScreenProgress final : public PassProgress {
 public:
  explicit ScreenProgress(Terminal& screen) : screen_(screen) {}
  void sectionStarted(const char* message) override;
  void recordRead(int entry) override;
  void objectTypeRead(int type) override;

 private:
  void count(int entry);

  Terminal& screen_;
  std::array<std::uint16_t, kEntryCount> counts_{};
};

}  // namespace keldrin
