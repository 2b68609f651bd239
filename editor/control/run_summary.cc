#include "editor/control/run_summary.h"

#include <utility>

#include "scenery/shown_text.h"

namespace keldrin {
namespace {

// The words of the summary, in the order of RecordFate.
constexpr const char* kFateWords[kRecordFateCount] = {
    "kept", "moved", "deleted", "copied", "cut", "pasted", "dropped",
};

// "TOWN.SC1, backup TOWN.BAK, CUT file GROUP.CUT, MAP file TOWN.MAP".
std::string filesOfRun(const RunContext& run, OperationCode operation) {
  const FileNames& names = run.plan.names;
  using scenery::shownText;
  std::string files = shownText(names.scenery) + ", backup " + shownText(names.backup);
  if (operation == OperationCode::Copy || operation == OperationCode::Cut)
    files += ", CUT file " + shownText(names.cut);
  bool map = run.pass->outputs.hasMap() || (run.firstPass && run.firstPass->outputs.hasMap());
  if (map) files += ", MAP file " + shownText(names.map);
  return files;
}

}  // namespace

void RecordCounts::add(scenery::SectionKind section, const FateCounts& fates) {
  FateCounts& counts = counts_[static_cast<std::size_t>(section)];
  for (std::size_t fate = 0; fate < kRecordFateCount; ++fate) counts[fate] += fates[fate];
}

std::uint32_t RecordCounts::taken() const {
  std::uint32_t total = 0;
  for (const auto& section : counts_)
    for (RecordFate fate :
         {RecordFate::Moved, RecordFate::Deleted, RecordFate::Copied, RecordFate::Cut})
      total += section[static_cast<std::size_t>(fate)];
  return total;
}

std::string RecordCounts::sectionLines() const {
  // Put together in one string: a run over many sceneries tells this for
  // each of them.
  std::string text;
  text.reserve(512);
  for (const scenery::SectionLayout& section : scenery::kSections) {
    const auto& counts = counts_[static_cast<std::size_t>(section.kind)];
    text.append("  ").append(section.name).append(": ");
    const std::size_t lineStart = text.size();
    bool taken = false;
    for (std::size_t fate = 0; fate < kRecordFateCount; ++fate) {
      if (counts[fate] == 0) continue;
      taken = taken || fate != static_cast<std::size_t>(RecordFate::Kept);
      if (text.size() != lineStart) text.append(", ");
      text.append(std::to_string(counts[fate])).append(" ").append(kFateWords[fate]);
    }
    if (!taken) text.resize(lineStart);
    text.append(taken ? "\n" : "unchanged\n");
  }
  return text;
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
  FateCounts counted = fates;
  counted[static_cast<std::size_t>(RecordFate::Moved)] +=
      std::exchange(counted[static_cast<std::size_t>(RecordFate::Cut)], 0);
  counts_->add(section, counted);
}

const char* operationName(OperationCode operation) {
  for (const scenery::OperationName& offered : scenery::kOperationNames)
    if (operationCode(offered) == operation) return offered.name;
  return "no operation";
}

std::string runSummary(const RunContext& run, OperationCode operation, const RecordCounts& counts) {
  // The summary may reach a terminal: the names are shown safely.
  const std::string scenery = scenery::shownText(run.plan.names.scenery);
  const std::string by = std::string(" by ") + operationName(operation) + ":\n";
  if (run.plan.dryRun)
    return "Dry run: nothing written. " + scenery + " would change" + by + counts.sectionLines() +
           "Files it would write: " + filesOfRun(run, operation) + "\n";
  return scenery + " changed" + by + counts.sectionLines() +
         "Files written: " + filesOfRun(run, operation) + "\n";
}

}  // namespace keldrin
