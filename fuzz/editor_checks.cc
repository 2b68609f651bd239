#include "fuzz/editor_checks.h"

#include <algorithm>
#include <array>
#include <optional>

#include "lister/inspected_scenery.h"
#include "scenery/byte_order.h"
#include "scenery/coordinates.h"
#include "scenery/layout.h"

namespace fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Records = std::vector<Bytes>;
using SectionRecords = std::array<Records, scenery::kSectionCount>;
using scenery::SectionKind;

std::size_t sectionIndex(SectionKind kind) {
  return static_cast<std::size_t>(kind);
}

// Every section's records from the header's entry to the end byte; nothing
// when the file does not read so (the checks then say so).
std::optional<SectionRecords> recordsOf(const Bytes& file) {
  if (file.size() < scenery::kHeaderSize) return std::nullopt;
  SectionRecords records;
  for (const scenery::SectionLayout& layout : scenery::kSections) {
    std::size_t at = scenery::getLe16(file, layout.entryAt);
    for (;;) {
      if (at >= file.size()) return std::nullopt;
      if (file[at] == scenery::kEndByte) break;
      if (at + scenery::kRecordHeadSize > file.size()) return std::nullopt;
      std::size_t length = scenery::getLe16(file, at + scenery::kLengthAt);
      if (length < scenery::kRecordHeadSize || at + length > file.size()) return std::nullopt;
      records[sectionIndex(layout.kind)].emplace_back(
          file.begin() + static_cast<std::ptrdiff_t>(at),
          file.begin() + static_cast<std::ptrdiff_t>(at + length));
      at += length;
    }
  }
  return records;
}

// A whole-unit u for every VOR, as every run writes the Navaids.
void asWrittenToDestination(Bytes& record, SectionKind kind) {
  const auto& navaids = scenery::sectionLayout(SectionKind::Navaids);
  if (kind != SectionKind::Navaids || record.size() <= scenery::kNavaidKindAt ||
      scenery::navaidKind(record) != scenery::kNavaidVor)
    return;
  std::array<std::uint8_t, 4> field{};
  for (std::size_t i = 0; i < 4 && navaids.uAt + i < record.size(); ++i)
    field[i] = record[navaids.uAt + i];
  scenery::putLe32(field, 0, scenery::wholeUnits(scenery::getLe32(field, 0)));
  for (std::size_t i = 0; i < 4 && navaids.uAt + i < record.size(); ++i)
    record[navaids.uAt + i] = field[i];
}

// The record's position and coarse words set to `at`: its body fields
// where it has them, bytes past its end not written.
void placeRecord(Bytes& record, SectionKind kind, scenery::Location at) {
  std::array<std::uint8_t, 64> field{};
  std::copy_n(record.begin(), std::min(record.size(), field.size()), field.begin());
  bool coarseOnly = scenery::isCoarseOnly(kind, field);
  scenery::setRecordCoarse(field, scenery::coarseWord(at.u), scenery::coarseWord(at.v));
  if (!coarseOnly) {
    const scenery::SectionLayout& layout = scenery::sectionLayout(kind);
    scenery::putLe32(field, layout.uAt, at.u);
    scenery::putLe32(field, layout.vAt, at.v);
  }
  std::copy_n(field.begin(), std::min(record.size(), field.size()), record.begin());
}

scenery::Location shifted(scenery::Location at, double du, double dv) {
  return {scenery::workingToRaw(scenery::rawToWorking(at.u) + du),
          scenery::workingToRaw(scenery::rawToWorking(at.v) + dv)};
}

const lister::OperationPreview& previewOf(const lister::InspectedScenery& scenery, char key) {
  switch (key) {
    case 'M':
      return scenery.preview(scenery::Operation::Move);
    case 'A':
      return scenery.preview(scenery::Operation::MoveAll);
    case 'D':
      return scenery.preview(scenery::Operation::Delete);
    case 'C':
      return scenery.preview(scenery::Operation::Copy);
    case 'T':
      return scenery.preview(scenery::Operation::Cut);
    default:
      return scenery.preview(scenery::Operation::Paste);
  }
}

class Checker {
 public:
  Checker(const fuzzing::EditorCase& c, const EditorOutputs& outputs)
      : case_(c), outputs_(outputs) {}

  std::string run() {
    // Exact only with everything selected, as the preview assumes, and on
    // a source that reads cleanly.
    if (!case_.selectionKeys.empty() || case_.operation == 'R') return {};
    lister::InspectedScenery source =
        lister::inspect("source", case_.scenery, outputs_.given ? &*outputs_.given : nullptr);
    if (!source.problems.empty() || !source.headerRead) return {};
    std::optional<SectionRecords> written = recordsOf(outputs_.scenery);
    if (!written) return "the new file does not read to its end bytes";
    const lister::OperationPreview& preview = previewOf(source, case_.operation);
    if (!preview.ready()) return "a run finished whose operation was not ready";
    SectionRecords kept;
    SectionRecords taken;
    for (const lister::InspectedRecord& record : source.records) {
      Bytes bytes(case_.scenery.begin() + record.offset,
                  case_.scenery.begin() + record.offset + record.length);
      scenery::RecordAction action = record.actions[preview.index];
      std::size_t index = sectionIndex(record.section);
      if (action == scenery::RecordAction::Marker && !case_.saveMarkers) continue;
      if (preview.takes(record)) taken[index].push_back(bytes);
      if (case_.operation == 'M' || case_.operation == 'A') {
        if (preview.takes(record))
          placeRecord(bytes, record.section,
                      shifted(record.location, source.delta.du, source.delta.dv));
      } else if (preview.takes(record) && (case_.operation == 'D' || case_.operation == 'T')) {
        continue;
      }
      asWrittenToDestination(bytes, record.section);
      kept[index].push_back(bytes);
    }
    if (case_.operation == 'P') return pasteFault(source, kept, *written);
    for (std::size_t i = 0; i < scenery::kSectionCount; ++i)
      if ((*written)[i] != kept[i])
        return std::string("the new file's ") + scenery::kSections[i].name +
               " are not the operation's";
    if (std::string fault = centreFault(source); !fault.empty()) return fault;
    if (case_.operation == 'C' || case_.operation == 'T') return cutFault(preview, taken);
    return {};
  }

 private:
  // The centre moves only under Move All, and only when asked.
  std::string centreFault(const lister::InspectedScenery& source) {
    scenery::Location before = source.header.centre();
    scenery::Location expected = before;
    if (case_.operation == 'A' && case_.moveCentre)
      expected = shifted(before, source.delta.du, source.delta.dv);
    scenery::Location after{scenery::getLe32(outputs_.scenery, scenery::kCentreUAt),
                            scenery::getLe32(outputs_.scenery, scenery::kCentreVAt)};
    return after == expected ? std::string() : "the centre is not where it belongs";
  }

  // The CUT file holds the group's records as they were read, section by
  // section, and the key point as its centre.
  std::string cutFault(const lister::OperationPreview& preview, const SectionRecords& taken) {
    std::optional<SectionRecords> cut = recordsOf(outputs_.cut);
    if (!cut) return "the CUT file does not read to its end bytes";
    for (std::size_t i = 0; i < scenery::kSectionCount; ++i)
      if ((*cut)[i] != taken[i])
        return std::string("the CUT file's ") + scenery::kSections[i].name + " are not the group's";
    scenery::Location centre{scenery::getLe32(outputs_.cut, scenery::kCentreUAt),
                             scenery::getLe32(outputs_.cut, scenery::kCentreVAt)};
    if (!preview.keyPoint || centre != *preview.keyPoint)
      return "the CUT file's centre is not the key point";
    return {};
  }

  // Each section: the CUT file's records shifted from its centre to the
  // key point, then the source's records.
  std::string pasteFault(const lister::InspectedScenery& source, const SectionRecords& kept,
                         const SectionRecords& written) {
    std::optional<SectionRecords> cut = recordsOf(case_.extra);
    lister::InspectedScenery cutFile =
        lister::inspect("cut", case_.extra, outputs_.given ? &*outputs_.given : nullptr);
    if (!cut || !cutFile.problems.empty()) return {};
    const lister::OperationPreview& preview = source.preview(scenery::Operation::Paste);
    if (!preview.keyPoint) return "a Paste finished without its key point";
    scenery::Location reference = cutFile.header.centre();
    double du = scenery::rawToWorking(preview.keyPoint->u) - scenery::rawToWorking(reference.u);
    double dv = scenery::rawToWorking(preview.keyPoint->v) - scenery::rawToWorking(reference.v);
    for (std::size_t i = 0; i < scenery::kSectionCount; ++i) {
      Records expected;
      SectionKind kind = scenery::kSections[i].kind;
      for (Bytes record : (*cut)[i]) {
        std::array<std::uint8_t, 64> field{};
        std::copy_n(record.begin(), std::min(record.size(), field.size()), field.begin());
        scenery::Location at = scenery::recordLocation(kind, field);
        placeRecord(record, kind, shifted(at, du, dv));
        asWrittenToDestination(record, kind);
        expected.push_back(record);
      }
      expected.insert(expected.end(), kept[i].begin(), kept[i].end());
      if (written[i] != expected)
        return std::string("the pasted ") + scenery::kSections[i].name +
               " are not the CUT file's shifted to the key point";
    }
    return {};
  }

  const fuzzing::EditorCase& case_;
  const EditorOutputs& outputs_;
};

}  // namespace

std::string finishedRunFault(const fuzzing::EditorCase& c, const EditorOutputs& outputs) {
  return Checker(c, outputs).run();
}

}  // namespace fuzz
