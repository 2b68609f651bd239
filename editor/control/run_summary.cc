/*
 * Adds up what became of each section's records and words the account of the edit from the totals.
 * While a pass runs, CountingProgress receives its events, hands them to the shown progress if
 * there is one, and adds the fates to a RecordCounts. Afterwards runSummary joins the first line,
 * one line per section and the list of files into one string.
 */
#include "editor/control/run_summary.h"

#include <array>
#include <charconv>
#include <iterator>
#include <string_view>
#include <utility>

#include "scenery/shown_text.h"

namespace keldrin {
namespace {

// The words of the summary, in the order of RecordFate; as views, since
// a run over many sceneries appends them for each.
constexpr std::string_view kFateWords[kRecordFateCount] = {
    "kept", "moved", "deleted", "copied", "cut", "pasted", "dropped",
};

// The sections' names, in section order.
constexpr std::array<std::string_view, scenery::kSectionCount> kSectionNames = [] {
  std::array<std::string_view, scenery::kSectionCount> names{};
  // Filled by position but looked up by section kind, so kSections must stand in the order of the
  // kinds' values.
  for (std::size_t i = 0; i < scenery::kSectionCount; ++i) names[i] = scenery::kSections[i].name;
  return names;
}();

// "TOWN.SC1, backup TOWN.BAK, CUT file GROUP.CUT, MAP file TOWN.MAP".
void appendFilesOfRun(std::string& text, const RunContext& run, OperationCode operation) {
  const FileNames& names = run.plan.names;
  using scenery::appendShownText;
  appendShownText(text, names.scenery);
  appendShownText(text.append(", backup "), names.backup);
  // A Reorder is neither of these, as the operation passed in is the one chosen, so its cut file
  // goes unlisted.
  if (operation == OperationCode::Copy || operation == OperationCode::Cut)
    appendShownText(text.append(", CUT file "), names.cut);
  // A Reorder's MAP file belongs to its first pass, so both passes are asked; firstPass may be
  // null, pass may not.
  bool map = run.pass->outputs.hasMap() || (run.firstPass && run.firstPass->outputs.hasMap());
  if (map) appendShownText(text.append(", MAP file "), names.map);
}

}  // namespace

void RecordCounts::add(scenery::SectionKind section, const FateCounts& fates) {
  FateCounts& counts = counts_[static_cast<std::size_t>(section)];
  for (std::size_t fate = 0; fate < kRecordFateCount; ++fate) counts[fate] += fates[fate];
}

// Kept, pasted and dropped records are left out: 2 kept, 3 moved and 1 pasted give 3.
std::uint32_t RecordCounts::taken() const {
  std::uint32_t total = 0;
  for (const auto& section : counts_)
    for (RecordFate fate :
         {RecordFate::Moved, RecordFate::Deleted, RecordFate::Copied, RecordFate::Cut})
      total += section[static_cast<std::size_t>(fate)];
  return total;
}

void RecordCounts::appendSectionLines(std::string& text) const {
  for (const scenery::SectionLayout& section : scenery::kSections) {
    const auto& counts = counts_[static_cast<std::size_t>(section.kind)];
    text.append("  ").append(kSectionNames[static_cast<std::size_t>(section.kind)]).append(": ");
    const std::size_t lineStart = text.size();
    bool taken = false;
    for (std::size_t fate = 0; fate < kRecordFateCount; ++fate) {
      if (counts[fate] == 0) continue;
      taken = taken || fate != static_cast<std::size_t>(RecordFate::Kept);
      if (text.size() != lineStart) text.append(", ");
      char digits[16];
      char* end = std::to_chars(std::begin(digits), std::end(digits), counts[fate]).ptr;
      text.append(digits, end).append(" ").append(kFateWords[fate]);
    }
    // The counts are written before it is known whether a fate other than Kept occurs; if none
    // does, they are cut off again, so "Roads: 3 kept" becomes "Roads: unchanged".
    if (!taken) text.resize(lineStart);
    text.append(taken ? "\n" : "unchanged\n");
  }
}

void CountingProgress::sectionStarted(const char* message) {
  if (shown_) shown_->sectionStarted(message);
}

void CountingProgress::recordRead(int entry) {
  if (shown_) shown_->recordRead(entry);
}

void CountingProgress::objectTypeRead(int type) {
  if (shown_) shown_->objectTypeRead(type);
}

void CountingProgress::sectionFates(scenery::SectionKind section, const FateCounts& fates) {
  if (shown_) shown_->sectionFates(section, fates);
  if (counts_ == nullptr) return;
  if (!cutIsMoved_) return counts_->add(section, fates);
  // The shown progress already got the fates as they came; only this copy is changed. With 1 moved
  // and 4 cut it counts 5 moved and 0 cut, so no record is counted under both.
  FateCounts counted = fates;
  counted[static_cast<std::size_t>(RecordFate::Moved)] +=
      std::exchange(counted[static_cast<std::size_t>(RecordFate::Cut)], 0);
  counts_->add(section, counted);
}

const char* operationName(OperationCode operation) {
  // A code that is not in the table gives fixed words, not null, so the result can be appended as
  // it is.
  for (const scenery::OperationName& offered : scenery::kOperationNames)
    if (operationCode(offered) == operation) return offered.name;
  return "no operation";
}

std::string runSummary(const RunContext& run, OperationCode operation, const RecordCounts& counts) {
  // Put together in one string: a run over many sceneries tells this for
  // each of them. The summary may reach a terminal: the names are shown
  // safely.
  const bool dryRun = run.plan.dryRun;
  std::string text;
  text.reserve(640);
  if (dryRun) text.append("Dry run: nothing written. ");
  scenery::appendShownText(text, run.plan.names.scenery);
  text.append(dryRun ? " would change" : " changed");
  text.append(" by ").append(operationName(operation)).append(":\n");
  counts.appendSectionLines(text);
  text.append(dryRun ? "Files it would write: " : "Files written: ");
  appendFilesOfRun(text, run, operation);
  text.append("\n");
  return text;
}

}  // namespace keldrin
