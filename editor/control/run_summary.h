// The account of an edit, the same after the screen and without it: what
// became of the records of each section, in one line per section with only
// the counts that are not zero, and the files the edit wrote.
//
//   Dry run: nothing written. TOWN.SC1 would change by Move:
//     Roads: 2 kept, 1 moved
//     Objects: unchanged
//   Files written: TOWN.SC1, backup TOWN.BAK
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "editor/control/run_context.h"
#include "editor/core/pass.h"
#include "scenery/layout.h"

namespace keldrin {

// How many records of each section met each fate.
class RecordCounts {
 public:
  void add(scenery::SectionKind section, const FateCounts& fates);
  // Appends one line per section, each ended by a line feed and indented
  // by two: "  Roads: 2 kept, 1 moved", or "  Rivers: unchanged" when no
  // record of it was taken (all kept, or none there).
  void appendSectionLines(std::string& text) const;
  // How many records the operation took: moved, deleted, copied or cut.
  std::uint32_t taken() const;

 private:
  std::array<FateCounts, scenery::kSectionCount> counts_{};
};

// A pass's progress counted into `counts` (unless it is null) and handed
// on to `shown` (unless that is null). A Reorder's group counts as moved:
// its first pass cuts it and its second pastes it back untranslated.
class CountingProgress final : public PassProgress {
 public:
  CountingProgress(RecordCounts* counts, std::unique_ptr<PassProgress> shown, bool cutIsMoved)
      : counts_(counts), shown_(std::move(shown)), cutIsMoved_(cutIsMoved) {}
  void sectionStarted(const char* message) override;
  void recordRead(int entry) override;
  void objectTypeRead(int type) override;
  bool countsReads() const override { return shown_ && shown_->countsReads(); }
  void sectionFates(scenery::SectionKind section, const FateCounts& fates) override;

 private:
  RecordCounts* counts_;
  std::unique_ptr<PassProgress> shown_;
  bool cutIsMoved_;
};

// The operation as the menu names it: "Move", "Move All", "Reorder".
const char* operationName(OperationCode operation);

// The whole account of a run that ended well: the first line, the section
// lines and the files written, each line ended by a line feed. `operation`
// is the one chosen (Reorder, not the Cut and Paste it runs as).
std::string runSummary(const RunContext& run, OperationCode operation, const RecordCounts& counts);

}  // namespace keldrin
