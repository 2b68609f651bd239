/*
 * Rebuilds what an editor run ought to have produced and compares that with what it did produce,
 * giving the first mismatch as text or an empty string. finishedRunFault lets Checker replay the
 * operation on the source's records. mapFault has MapReader parse the MAP text, then rebuilds each
 * section from the numbers in its lines. diffFault works on counts: it parses the run's summary
 * and holds the diff's figures against it. The first two cut files into records with recordsOf,
 * and all three rely on asWrittenToDestination, because writing alone can change a VOR's bytes.
 */
#include "fuzz/editor_checks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "diff/compared_scenery.h"
#include "diff/matching.h"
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

// The value serves as an index into per-section arrays that other loops walk with a position in
// kSections, so the enumerators must stay in step with that table's order.
std::size_t sectionIndex(SectionKind kind) {
  return static_cast<std::size_t>(kind);
}

// Every section's records from the header's entry to the end byte; nothing
// when the file does not read so (the checks then say so).
std::optional<SectionRecords> recordsOf(const Bytes& file) {
  // The entry offsets are read from the header below, so a file too short to hold one is turned
  // away first.
  if (file.size() < scenery::kHeaderSize) return std::nullopt;
  SectionRecords records;
  for (const scenery::SectionLayout& layout : scenery::kSections) {
    // Each section is walked from its own entry offset, so the sections need not follow one
    // another in the file. An entry straight on an end byte gives an empty section.
    std::size_t at = scenery::getLe16(file, layout.entryAt);
    for (;;) {
      if (at >= file.size()) return std::nullopt;
      if (file[at] == scenery::kEndByte) break;
      // The length word lies inside the record's head, so the whole head must fit before it is
      // read.
      if (at + scenery::kRecordHeadSize > file.size()) return std::nullopt;
      std::size_t length = scenery::getLe16(file, at + scenery::kLengthAt);
      // The lower bound also makes the loop end: a length of 0 would leave `at` where it is for
      // ever. The upper bound keeps the copy below inside the file.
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
  // The 32-bit read needs four bytes, but a record may stop inside its u field. Missing bytes
  // count as zero, and the second loop writes back just those the record has, so its length never
  // changes.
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
  // A zero-filled copy lets the field accessors work on a record shorter than its fields. The copy
  // back is cut to the record's own size, and bytes beyond the first 64 stay as they were.
  std::array<std::uint8_t, 64> field{};
  std::copy_n(record.begin(), std::min(record.size(), field.size()), field.begin());
  // Asked before the coarse words are overwritten, so the answer rests on the record as it was
  // read.
  bool coarseOnly = scenery::isCoarseOnly(kind, field);
  scenery::setRecordCoarse(field, scenery::coarseWord(at.u), scenery::coarseWord(at.v));
  // A coarse-only record has no body position, so writing u and v at the layout's offsets would
  // overwrite other data.
  if (!coarseOnly) {
    const scenery::SectionLayout& layout = scenery::sectionLayout(kind);
    scenery::putLe32(field, layout.uAt, at.u);
    scenery::putLe32(field, layout.vAt, at.v);
  }
  std::copy_n(field.begin(), std::min(record.size(), field.size()), record.begin());
}

// The shift is in working units while a Location holds raw ones, so the sum is made between the
// two conversions.
scenery::Location shifted(scenery::Location at, double du, double dv) {
  return {scenery::workingToRaw(scenery::rawToWorking(at.u) + du),
          scenery::workingToRaw(scenery::rawToWorking(at.v) + dv)};
}

// Any key without a case of its own gets the Paste preview. That includes 'R', so callers must
// deal with a Reorder before they come here.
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

// One line of a MAP file's section: old 0 for a new record, new 0 for a
// deleted one.
struct MapLine {
  int old;
  int now;
};
using MapSections = std::array<std::vector<MapLine>, scenery::kSectionCount>;

// The MAP file's text read back against its documented forms, each number
// checked by printing it again as "%3d".
class MapReader {
 public:
  // Keeps a view and no copy: the text must outlive the reader.
  explicit MapReader(std::string_view text) : text_(text) {}

  // Reads strictly from front to back and appends to `sections`, which the caller passes in empty.
  // After a fault the lines read so far remain there, so the result is to be used only when the
  // returned string is empty.
  std::string read(const std::string& sceneryName, MapSections& sections) {
    if (!take("KELDRIN MAP file for " + sceneryName + "\n")) return "the MAP file's title";
    for (const scenery::SectionLayout& layout : scenery::kSections) {
      std::string head = "\n[" + std::to_string(layout.number) + "] " + layout.name +
                         "\nOrig.       New\n----------------\n";
      if (!take(head)) return std::string("the MAP file's head of the ") + layout.name;
      // A record's line starts with '[' and the next section's head with a newline, so one
      // character tells whether the section goes on. A section without lines is valid here.
      while (at_ < text_.size() && text_[at_] == '[') {
        MapLine line{};
        if (!mapLine(line)) return std::string("a MAP line of the ") + layout.name;
        sections[sectionIndex(layout.kind)].push_back(line);
      }
    }
    if (at_ != text_.size()) return "text after the MAP file's last section";
    return {};
  }

 private:
  // Moves on only after a full match, so a failed try leaves the position alone and another form
  // can be tried at the same place. It also keeps at_ within the text, as substr requires.
  bool take(std::string_view expected) {
    if (text_.substr(at_, expected.size()) != expected) return false;
    at_ += expected.size();
    return true;
  }
  // "[%3d]" or "[<word>]": the number, or 0 for the word.
  bool field(const char* word, int& number) {
    if (take(std::string("[") + word + "]")) {
      number = 0;
      return true;
    }
    std::size_t end = text_.find(']', at_);
    // take has stepped past the '[' by the time the width is measured, so at most 8 characters lie
    // before the ']' and the number cannot overflow an int.
    if (!take("[") || end == std::string_view::npos || end - at_ > 8) return false;
    number = 0;
    // Characters that are not digits are skipped here and caught by the reprint: "1x2" gives 12,
    // which prints as " 12]" and does not match. Zero is refused, as it stands for the word forms.
    for (std::size_t i = at_; i < end; ++i)
      if (text_[i] >= '0' && text_[i] <= '9') number = number * 10 + (text_[i] - '0');
    char printed[16];
    std::snprintf(printed, sizeof printed, "%3d]", number);
    if (number == 0 || !take(printed)) return false;
    return true;
  }
  bool mapLine(MapLine& line) {
    if (!field("NEW", line.old) || !take(" ---> ")) return false;
    // A new record must have a new number. The empty word makes field accept "[]" as 0, which the
    // test for a nonzero number then rejects.
    if (line.old == 0) return field("", line.now) && line.now != 0 && take("\n");
    return field("DELETED", line.now) && take("\n");
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The records of a written section but the markers kept in it: each
// marker's bytes taken out from the end, where the source's records lie
// (a Paste's records, which may look like markers, come first).
std::optional<Records> withoutMarkers(Records written, const Records& markers) {
  // Searching from the back spares a pasted record with the same bytes. If A is a marker and the
  // section holds A, B, A, C, the second A goes and A, B, C remain. Two equal markers take out two
  // records.
  for (const Bytes& marker : markers) {
    auto found = std::find(written.rbegin(), written.rend(), marker);
    if (found == written.rend()) return std::nullopt;
    // A reverse iterator's base lies one element after the one it names, so the next one's base is
    // the found record itself.
    written.erase(std::next(found).base());
  }
  return written;
}

// A Reorder's lines: the moved records take 1..k in old order, the others
// k+1..count in old order.
bool followsReorderRule(const std::vector<MapLine>& lines) {
  // Example with five records of which the 2nd and 4th moved: the new numbers read 3, 1, 4, 2, 5.
  // The 3 fixes k at 2 and high at 3, then 1 and 2 advance low while 4 and 5 advance high. At the
  // end low is 3, and low - 1 equals k.
  int low = 1;
  int high = 0;  // the last of the others' numbers, 0 before the first
  int k = -1;    // known once the first of the others is met
  for (const MapLine& line : lines) {
    // Once k is known, low may not climb past it, or a number that belongs to the others would be
    // taken twice.
    bool lowFits = line.now == low && (k < 0 || low <= k);
    if (lowFits) {
      ++low;
    } else if (k < 0) {
      k = line.now - 1;
      high = line.now;
      // True when the number is below low, thus already given out, and also for 0, a deletion,
      // which a Reorder may not have.
      if (low - 1 > k) return false;
    } else if (line.now == high + 1) {
      ++high;
    } else {
      return false;
    }
  }
  // With k still unknown the numbers ran 1, 2, 3 and so on without a gap, which is valid.
  // Otherwise all of 1..k must have been handed out.
  return k < 0 || low - 1 == k;
}

// Whether the MAP lines of one section say what the new section holds.
std::string mapSectionFault(char operation, const std::vector<MapLine>& lines,
                            const Records& numbered, const Records& written) {
  // New records must form a prefix. One further down is caught by the check of old numbers, where
  // its 0 never equals i + 1.
  std::size_t pasted = 0;
  while (pasted < lines.size() && lines[pasted].old == 0) ++pasted;
  if (pasted > 0 && operation != 'P') return "a new record without a Paste";
  if (lines.size() - pasted != numbered.size()) return "not a line for every numbered record";
  Records expected(pasted);
  int next = static_cast<int>(pasted);
  for (std::size_t i = 0; i < pasted; ++i) {
    if (lines[i].now != static_cast<int>(i) + 1) return "the new records' numbers";
    // The lines say nothing of a pasted record's bytes, so the written ones stand in for them and
    // only their numbers are judged here. pasteFault compares the contents. The empty filler
    // avoids reading past a section that is too short.
    expected[i] = written.size() > i ? written[i] : Bytes();
  }
  if (operation == 'R') {
    if (!followsReorderRule(lines)) return "the reordered numbers break the rule";
    // A Reorder fills its slots by new number instead of appending, so they must all exist
    // beforehand.
    expected.resize(numbered.size());
  }
  for (std::size_t i = 0; i < numbered.size(); ++i) {
    const MapLine& line = lines[pasted + i];
    if (line.old != static_cast<int>(i) + 1) return "old numbers out of order";
    if (line.now == 0) {
      if (operation != 'D' && operation != 'T') return "a record deleted without a Delete or Cut";
      continue;
    }
    if (operation == 'R') {
      if (line.now < 1 || static_cast<std::size_t>(line.now) > numbered.size())
        return "a reordered number outside the section";
      expected[static_cast<std::size_t>(line.now - 1)] = numbered[i];
      continue;
    }
    // Survivors are numbered on from the pasted records, and a deleted one uses up no number. With
    // two pasted and the second of three source records deleted, which a single run cannot
    // combine, each rule would apply on its own: pasting starts the source at 3, deleting gives 1,
    // 0, 2.
    if (line.now != ++next) return "new numbers out of order";
    expected.push_back(numbered[i]);
  }
  return written == expected ? std::string() : "the lines are not the new file's records";
}

// Holds references to the case and the outputs, so it must not outlive the call that supplies
// them.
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
      // A marker that is not to be saved belongs in neither list: the new file must lack it, and
      // the CUT file too.
      if (action == scenery::RecordAction::Marker && !case_.saveMarkers) continue;
      // Taken before the bytes are shifted or rounded below, because the CUT file must hold them
      // as they were read.
      if (preview.takes(record)) taken[index].push_back(bytes);
      if (case_.operation == 'M' || case_.operation == 'A') {
        if (preview.takes(record))
          placeRecord(bytes, record.section,
                      shifted(record.location, source.delta.du, source.delta.dv));
      } else if (preview.takes(record) && (case_.operation == 'D' || case_.operation == 'T')) {
        continue;
      }
      // Comes after the shift, since a moved VOR's new u is what gets rounded. It applies to
      // records outside the group as well.
      asWrittenToDestination(bytes, record.section);
      kept[index].push_back(bytes);
    }
    // For a Paste, `kept` is only the tail of each section, so the plain comparison below would
    // fail. pasteFault puts the CUT file's records in front of it.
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
    // recordsOf has already accepted the new file, so it is at least a header long when the centre
    // is read from it.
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
    // A CUT file that does not read cleanly gives no firm expectation, so the Paste is left
    // unjudged.
    if (!cut || !cutFile.problems.empty()) return {};
    const lister::OperationPreview& preview = source.preview(scenery::Operation::Paste);
    if (!preview.keyPoint) return "a Paste finished without its key point";
    scenery::Location reference = cutFile.header.centre();
    // One shift serves every record, so the group keeps its shape. With the CUT file's centre at
    // 100 working units and the key point at 130, du is 30 and a record at 105 belongs at 135.
    double du = scenery::rawToWorking(preview.keyPoint->u) - scenery::rawToWorking(reference.u);
    double dv = scenery::rawToWorking(preview.keyPoint->v) - scenery::rawToWorking(reference.v);
    for (std::size_t i = 0; i < scenery::kSectionCount; ++i) {
      Records expected;
      SectionKind kind = scenery::kSections[i].kind;
      // Iterates by value because the record is changed in place. The CUT file's order is kept,
      // and the source's records follow.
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

std::string mapFault(const fuzzing::EditorCase& c, const EditorOutputs& outputs) {
  if (!outputs.map) return {};
  const std::optional<scenery::GivenGroup>& given = outputs.given;
  lister::InspectedScenery source = lister::inspect("source", c.scenery, given ? &*given : nullptr);
  std::optional<SectionRecords> written = recordsOf(outputs.scenery);
  // The source is judged before the new file, so a damaged source ends the check without blaming
  // the run.
  if (!source.problems.empty() || !source.headerRead || !recordsOf(c.scenery)) return {};
  if (!written) return "the new file does not read to its end bytes";
  // A Reorder has no case in previewOf, so it borrows the Cut preview. Here the preview settles
  // only whether the run was ready and which records are markers.
  const lister::OperationPreview& preview = c.operation == 'R'
                                                ? source.preview(scenery::Operation::Cut, true)
                                                : previewOf(source, c.operation);
  if (!preview.ready()) return "a run finished whose operation was not ready";
  MapSections lines;
  std::string fault = MapReader(*outputs.map).read(outputs.sceneryName, lines);
  if (!fault.empty()) return fault;
  SectionRecords numbered;
  SectionRecords markers;
  for (const lister::InspectedRecord& record : source.records) {
    Bytes bytes(c.scenery.begin() + record.offset,
                c.scenery.begin() + record.offset + record.length);
    asWrittenToDestination(bytes, record.section);
    // Markers have no line in the MAP file, so they are set apart to keep the numbering of the
    // others unbroken.
    bool marker = record.actions[preview.index] == scenery::RecordAction::Marker;
    (marker ? markers : numbered)[sectionIndex(record.section)].push_back(bytes);
  }
  // Saved markers are taken out of the written section before the comparison. When they were not
  // to be saved nothing is taken out, so one that was written shows up as a mismatch.
  for (std::size_t i = 0; i < scenery::kSectionCount; ++i) {
    std::optional<Records> withoutKept =
        c.saveMarkers ? withoutMarkers((*written)[i], markers[i]) : (*written)[i];
    if (!withoutKept)
      return std::string("a kept marker missing from the ") + scenery::kSections[i].name;
    fault = mapSectionFault(c.operation, lines[i], numbered[i], *withoutKept);
    if (!fault.empty())
      return std::string("the MAP file's ") + scenery::kSections[i].name + ": " + fault;
  }
  return {};
}

namespace {

// The counts of one section's summary line, by fate in the order of the
// summary's words; nothing when the line says "unchanged".
constexpr std::array<std::string_view, 7> kFateWords = {"kept", "copied", "moved",  "deleted",
                                                        "cut",  "pasted", "dropped"};
// The order must match kFateWords: summaryCounts stores by a word's position and sectionDiffFault
// reads by enumerator, as with "moved" at 2 and kMoved.
enum Fate { kKept, kCopied, kMoved, kDeleted, kCut, kPasted, kDropped };
using FateCounts = std::array<std::size_t, kFateWords.size()>;

// "  Roads: 2 kept, 1 moved\n" or "  Roads: unchanged\n"; false when the
// summary has no such line or a word it does not document.
bool summaryCounts(const std::string& summary, const scenery::SectionLayout& layout,
                   std::optional<FateCounts>& counts) {
  // The newline and indent tie the match to the start of a line, so the same name elsewhere in the
  // summary is not taken for it.
  std::string start = std::string("\n  ") + layout.name + ": ";
  std::size_t at = summary.find(start);
  if (at == std::string::npos) return false;
  at += start.size();
  std::size_t end = summary.find('\n', at);
  std::string_view line = std::string_view(summary).substr(at, end - at);
  // An empty result together with true means "unchanged", which differs from a list of zero
  // counts.
  counts.reset();
  if (line == "unchanged") return true;
  // Fates the line does not mention stay zero.
  FateCounts found{};
  while (!line.empty()) {
    // For "2 kept, 1 moved" the space is at 1 and the comma at 6, so the number is "2", the word
    // is the four characters from 2, and the rest starts at 8. Without a space, npos + 1 wraps to
    // 0, so substr stays valid until the check below refuses the line.
    std::size_t space = line.find(' ');
    std::size_t comma = line.find(", ");
    std::string_view number = line.substr(0, space);
    std::string_view word = line.substr(
        space + 1, comma == std::string_view::npos ? std::string_view::npos : comma - space - 1);
    std::size_t value = 0;
    if (space == std::string_view::npos || number.empty()) return false;
    for (char digit : number) {
      if (digit < '0' || digit > '9') return false;
      value = value * 10 + static_cast<std::size_t>(digit - '0');
    }
    auto fate = std::find(kFateWords.begin(), kFateWords.end(), word);
    if (fate == kFateWords.end()) return false;
    found[static_cast<std::size_t>(fate - kFateWords.begin())] = value;
    line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 2);
  }
  counts = found;
  return true;
}

// How many of the source section's records the writing itself changes:
// the VORs whose u is not in whole units.
std::size_t roundedByWriting(const Bytes& file, const diff::ComparedScenery& scenery,
                             SectionKind kind) {
  if (kind != SectionKind::Navaids) return 0;
  std::size_t rounded = 0;
  // The section is a range within one list of records, whose offsets point into `file`. Both
  // arguments must therefore describe the same scenery.
  const diff::ComparedSection& section = scenery.sections[sectionIndex(kind)];
  for (std::size_t i = section.first; i < section.first + section.count; ++i) {
    const diff::ComparedRecord& record = scenery.records[i];
    Bytes bytes(file.begin() + record.offset, file.begin() + record.offset + record.length);
    Bytes written = bytes;
    asWrittenToDestination(written, kind);
    rounded += written != bytes;
  }
  return rounded;
}

// Both totals must balance. With 3 kept, 1 moved and 1 deleted the old section has 5 records and
// the new one 4; pasting 2 adds only to the new side. Copied records count on both, as a Copy
// leaves them in the scenery.
std::string sectionDiffFault(const diff::SectionDiff& section,
                             const std::optional<FateCounts>& summary, std::size_t rounded) {
  std::size_t changed = section.moved.size() + section.reordered.size();
  // An unchanged section may still show changes in the diff, but no more than the VORs that
  // writing rounded.
  if (!summary) {
    if (section.oldCount != section.newCount || !section.removed.empty() ||
        !section.added.empty() || changed > rounded)
      return "changed, though the summary says unchanged";
    return {};
  }
  const FateCounts& f = *summary;
  std::size_t removedByRun = f[kDeleted] + f[kCut] + f[kDropped];
  if (section.oldCount != f[kKept] + f[kMoved] + f[kCopied] + removedByRun)
    return "the old file's records are not the summary's";
  if (section.newCount != f[kKept] + f[kMoved] + f[kCopied] + f[kPasted])
    return "the new file's records are not the summary's";
  // Upper bounds, not equalities: the diff may pair a pasted record with a removed one and report
  // neither as added or removed.
  if (section.added.size() > f[kPasted]) return "more records added than pasted";
  if (section.removed.size() > removedByRun) return "more records removed than the run took";
  // A pasted record may meet a removed one of the same bytes but its place.
  if (changed > f[kMoved] + rounded + std::min(f[kPasted], removedByRun))
    return "more records moved or reordered than the run moved";
  return {};
}

}  // namespace

std::string diffFault(const fuzzing::EditorCase& c, const std::vector<std::uint8_t>& backup,
                      const std::vector<std::uint8_t>& now, const std::string& summary) {
  diff::ComparedScenery old = diff::compared("old", backup);
  diff::ComparedScenery made = diff::compared("new", now);
  // Diffing is meaningful only between two sound files, so any structural problem ends the check
  // without a verdict.
  if (!old.problems.empty() || !made.problems.empty()) return {};
  diff::SceneryDiff changes = diff::diffSceneries({old, backup}, {made, now});
  for (diff::HeaderField field : changes.header) {
    if (field == diff::HeaderField::Description) return "the diff says the description changed";
    if (field == diff::HeaderField::Centre && !(c.operation == 'A' && c.moveCentre))
      return "the diff says the centre moved, though no Move All was asked to";
  }
  for (const diff::SectionDiff& section : changes.sections) {
    const scenery::SectionLayout& layout = scenery::sectionLayout(section.section);
    std::optional<FateCounts> counts;
    if (!summaryCounts(summary, layout, counts))
      return std::string("the summary has no line for the ") + layout.name;
    // Rounding is counted on the backup, since it holds the u values from before the run wrote
    // them.
    std::string fault =
        sectionDiffFault(section, counts, roundedByWriting(backup, old, section.section));
    if (!fault.empty()) return std::string("the diff of the ") + layout.name + ": " + fault;
  }
  return {};
}

}  // namespace fuzz
