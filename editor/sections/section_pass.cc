#include "editor/sections/section_pass.h"

#include <array>
#include <vector>

#include "editor/sections/cut_file.h"
#include "editor/sections/map_report.h"
#include "editor/sections/record_location.h"
#include "scenery/category_selection.h"
#include "scenery/record_action.h"

namespace keldrin {
namespace {

using scenery::RecordAction;
using scenery::SectionKind;
using scenery::SectionLayout;

// "Processing Timing Gates": what the screen shows while a section is
// processed, from the section's name.
using ProcessingMessage = std::array<char, 32>;
constexpr std::array<ProcessingMessage, scenery::kSectionCount> kProcessingMessages = [] {
  constexpr char kPrefix[] = "Processing ";
  std::array<ProcessingMessage, scenery::kSectionCount> messages{};
  for (std::size_t i = 0; i < scenery::kSectionCount; ++i) {
    std::size_t at = 0;
    for (const char* c = kPrefix; *c != '\0'; ++c) messages[i][at++] = *c;
    for (const char* c = scenery::kSections[i].name; *c != '\0'; ++c) messages[i][at++] = *c;
  }
  return messages;
}();
static_assert(kProcessingMessages[7][sizeof "Processing Timing Gates" - 1] == '\0');

const char* processingMessage(SectionKind kind) {
  return kProcessingMessages[static_cast<std::size_t>(kind)].data();
}

// The largest number of records one section can hold: a file of 65535
// bytes less its header, description and end bytes, in 7-byte records.
constexpr std::size_t kMaxSectionRecords =
    (scenery::kMaxFileSize - scenery::kStandardNavaidsOffset - scenery::kSectionCount) /
    scenery::kRecordHeadSize;

// The old and new record numbers of one section.
struct Numbering {
  int oldNumber = 0;
  int newNumber = 0;
};

// The offset at which the next section starts: the entry of the section
// after this one, or after Objects the file's end offset.
void storeNextOffset(scenery::SceneryHeader& header, SectionKind kind, std::uint16_t position) {
  if (kind == SectionKind::Objects)
    header.setEndOffset(position);
  else
    header.setSectionOffset(static_cast<SectionKind>(static_cast<int>(kind) + 1), position);
}

class SectionPass {
 public:
  SectionPass(const RunPlan& plan, Pass& pass, PassProgress& progress)
      : plan_(plan),
        pass_(pass),
        progress_(progress),
        countsReads_(progress.countsReads()),
        outputs_(pass.outputs),
        rule_{plan.markerOperation(), plan.selection, pass.markers, pass.group} {
    if (plan.reorder && outputs_.hasMap()) reorderFlags_.resize(kMaxSectionRecords + 1);
  }

  void run() {
    for (const SectionLayout& section : scenery::kSections) {
      processSection(section);
      storeNextOffset(pass_.workingHeader, section.kind, outputs_.destination().position());
      if (plan_.isCopyOrCut())
        storeNextOffset(pass_.cutHeader, section.kind, outputs_.cut().position());
    }
  }

 private:
  scenery::MutableBytes record() { return pass_.record.bytes(); }

  // The record in the buffer to the destination; in the Navaids section a
  // VOR's u is stored in whole units first.
  [[gnu::always_inline]] void write(SectionKind kind) {
    scenery::MutableBytes bytes = record();
    if (kind == SectionKind::Navaids && scenery::navaidKind(bytes) == scenery::kNavaidVor) {
      const auto& navaids = scenery::sectionLayout(SectionKind::Navaids);
      scenery::putLe32(bytes, navaids.uAt,
                       scenery::wholeUnits(scenery::getLe32(bytes, navaids.uAt)));
    }
    outputs_.destination().writeRecord();
  }

  void noteFate(RecordFate fate) { ++fates_[static_cast<std::size_t>(fate)]; }

  void noteReorder(int oldNumber, bool moved) {
    // Every record goes to the destination or the CUT file, each at most
    // 65535 bytes, so the old numbers stay within the table.
    if (static_cast<std::size_t>(oldNumber) < reorderFlags_.size())
      reorderFlags_[static_cast<std::size_t>(oldNumber)] = moved;
  }

  // A kept record's line in the MAP file, or a Reorder's note of it.
  void numberKept(Numbering& numbers) {
    if (!outputs_.hasMap()) return;
    ++numbers.oldNumber;
    if (plan_.reorder) return noteReorder(numbers.oldNumber, false);
    writeMapLine(outputs_, numbers.oldNumber, ++numbers.newNumber);
  }

  void removeFromSection(Numbering& numbers) {
    if (!outputs_.hasMap()) return;
    ++numbers.oldNumber;
    if (plan_.reorder) return noteReorder(numbers.oldNumber, true);
    writeMapLine(outputs_, numbers.oldNumber, 0);
  }

  void countRecord(SectionKind kind) {
    if (!countsReads_) return;
    progress_.recordRead(scenery::sectionEntry(kind));
    if (kind != SectionKind::Objects) return;
    if (std::optional<int> type = scenery::objectTypeOf(record())) progress_.objectTypeRead(*type);
  }

  void handleSourceRecord(const scenery::SectionRule& section, Numbering& numbers) {
    SectionKind kind = section.layout.kind;
    countRecord(kind);
    scenery::RecordDecision decision = scenery::decideRecord(section, record());
    switch (decision.action) {
      case RecordAction::Marker:
        noteFate(plan_.saveMarkers ? RecordFate::Kept : RecordFate::MarkerDropped);
        if (!plan_.saveMarkers) return;
        break;
      case RecordAction::Keep:
        noteFate(RecordFate::Kept);
        break;
      case RecordAction::Move:
        moveRecord(record(), kind, decision.at, pass_.group);
        noteFate(RecordFate::Moved);
        break;
      case RecordAction::Delete:
        noteFate(RecordFate::Deleted);
        return removeFromSection(numbers);
      case RecordAction::Copy:
        // The CUT file receives the record as read, before the destination's
        // rule for VORs changes it.
        outputs_.cut().writeRecord();
        noteFate(RecordFate::Copied);
        break;
      case RecordAction::Cut:
        outputs_.cut().writeRecord();
        noteFate(RecordFate::Cut);
        return removeFromSection(numbers);
    }
    // Every record that stays is written here, in one place of the loop.
    write(kind);
    if (decision.action == RecordAction::Keep) numberKept(numbers);
  }

  // The CUT file's records of the section, before the source's.
  void pasteSection(const SectionLayout& section, Numbering& numbers) {
    pass_.inputs.seekCut(pass_.cutHeader.sectionOffset(section.kind));
    bool objects = section.kind == SectionKind::Objects;
    while (pass_.inputs.readCutRecord()) {
      countRecord(section.kind);
      if (objects && !scenery::objectTypeSelected(plan_.selection, record())) continue;
      // A Reorder's records go back where they were.
      if (!plan_.reorder)
        pasteRecord(record(), section.kind, pass_.cutHeader.centre(),
                    pass_.markers.keyPoint1.location());
      noteFate(RecordFate::Pasted);
      write(section.kind);
      if (outputs_.hasMap()) writeMapLine(outputs_, 0, ++numbers.newNumber);
    }
  }

  void processSection(const SectionLayout& section) {
    pass_.inputs.seekSource(pass_.sourceHeader.sectionOffset(section.kind));
    progress_.sectionStarted(processingMessage(section.kind));
    if (outputs_.hasMap()) writeMapSectionHead(outputs_, section.kind);
    Numbering numbers;
    fates_ = {};
    if (plan_.operation == OperationCode::Paste &&
        plan_.selection.selected(scenery::sectionEntry(section.kind)))
      pasteSection(section, numbers);
    const scenery::SectionRule sectionRule(rule_, section.kind);
    while (pass_.inputs.readSourceRecord()) handleSourceRecord(sectionRule, numbers);
    outputs_.destination().writeEndByte();
    if (plan_.isCopyOrCut()) outputs_.cut().writeEndByte();
    progress_.sectionFates(section.kind, fates_);
    if (plan_.reorder && outputs_.hasMap())
      writeReorderMap(outputs_, reorderFlags_, numbers.oldNumber);
  }

  const RunPlan& plan_;
  Pass& pass_;
  PassProgress& progress_;
  const bool countsReads_;
  PassOutputs& outputs_;
  const scenery::PassRule rule_;
  FateCounts fates_{};  // of the section being processed
  // Indexed by old record number from 1: whether a Reorder moves the
  // record. Only a Reorder's MAP report needs them.
  std::vector<std::uint8_t> reorderFlags_;
};

}  // namespace

void writeHeads(const RunPlan& plan, Pass& pass) {
  // The placeholder headers: the final ones replace them when the pass ends.
  pass.outputs.writeDestinationHeader(pass.sourceHeader);
  if (plan.isCopyOrCut()) pass.outputs.writeCutHeader(pass.cutHeader);
  pass.inputs.readDescription(pass.sourceHeader.descriptionOffset());
  pass.outputs.destination().writeDescription(pass.record.bytes());
  if (plan.isCopyOrCut())
    pass.outputs.cut().writeDescription(scenery::Bytes(
        reinterpret_cast<const std::uint8_t*>(kCutDescription), sizeof kCutDescription));
}

// Kept a function of its own, so that the whole-program inliner, which
// stops growing a function past a size, spends that size on the record
// loop's own calls rather than on the caller's.
[[gnu::noinline]] void runSectionPass(const RunPlan& plan, Pass& pass, PassProgress& progress) {
  SectionPass(plan, pass, progress).run();
}

}  // namespace keldrin
