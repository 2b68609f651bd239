#include "fuzz/lister_checks.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "checkers/json_value.h"
#include "checkers/xml_check.h"
#include "scenery/coordinates.h"
#include "scenery/layout.h"
#include "scenery/record_stream.h"
#include "scenery/structure_check.h"

namespace fuzz {
namespace {

using scenery::Bytes;
using scenery::SectionKind;

// One record as one of the walks found it.
struct SeenRecord {
  int number;
  std::uint32_t offset;
  std::uint16_t length;
  friend bool operator==(const SeenRecord&, const SeenRecord&) = default;
};
using SectionRecords = std::array<std::vector<SeenRecord>, scenery::kSectionCount>;

std::size_t sectionIndex(SectionKind kind) {
  return static_cast<std::size_t>(kind);
}

scenery::SceneryHeader headerOf(Bytes file) {
  scenery::SceneryHeader header;
  std::copy_n(file.begin(), scenery::kHeaderSize, header.bytes.begin());
  return header;
}

class Collector final : public scenery::StructureVisitor {
 public:
  void record(SectionKind section, int number, std::uint32_t offset, Bytes bytes) override {
    seen[sectionIndex(section)].push_back({number, offset, scenery::recordLength(bytes)});
  }
  SectionRecords seen;
};

// The second reading: each section through the record reader from its
// offset to its end byte or the damage that stops it, regardless of where
// the next section starts.
SectionRecords readWithRecordStream(Bytes file, std::array<bool, scenery::kSectionCount>& clean) {
  SectionRecords seen;
  if (file.size() < scenery::kHeaderSize) return seen;
  scenery::SceneryHeader header = headerOf(file);
  scenery::MemorySource source(file);
  static scenery::RecordBuffer buffer;
  scenery::RecordStream stream(source, buffer);
  for (const scenery::SectionLayout& section : scenery::kSections) {
    std::size_t index = sectionIndex(section.kind);
    clean[index] = false;
    if (!stream.seek(header.sectionOffset(section.kind))) continue;
    for (int number = 1;; ++number) {
      scenery::ReadOutcome outcome = stream.readRecord();
      if (outcome.status == scenery::ReadStatus::SectionEnd) clean[index] = true;
      if (!outcome.isRecord()) break;
      seen[index].push_back({number, outcome.offset, outcome.length});
    }
  }
  return seen;
}

bool isPrefix(const std::vector<SeenRecord>& part, const std::vector<SeenRecord>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// The member names the checks look at; any other is Other.
enum class Key : std::uint8_t {
  Other,
  Item,
  File,
  Size,
  Header,
  Description,
  Sections,
  Markers,
  Group,
  Problems,
  EndOffset,
  DescriptionOffset,
  Centre,
  Boundary,
  BoundaryMiles,
  Number,
  Name,
  Offset,
  Records,
  Kind,
  Length,
  Coarse,
  Location,
  CoarseOnly,
  SeeObject,
  NavaidKind,
  Navaid,
  ObjectKind,
  Object,
  ObjectType,
  Raw,
  Working,
  U,
  V,
  Problem,
  Section,
  Text,
};
constexpr std::string_view kKeyNames[] = {
    "",           "",           "file",
    "size",       "header",     "description",
    "sections",   "markers",    "group",
    "problems",   "endOffset",  "descriptionOffset",
    "centre",     "boundary",   "boundaryMiles",
    "number",     "name",       "offset",
    "records",    "kind",       "length",
    "coarse",     "location",   "coarseOnly",
    "seeObject",  "navaidKind", "navaid",
    "objectKind", "object",     "objectType",
    "raw",        "working",    "u",
    "v",          "problem",    "section",
    "text",
};
constexpr std::size_t kKeyCount = sizeof kKeyNames / sizeof kKeyNames[0];

using KeySet = std::uint64_t;
constexpr KeySet bit(Key key) {
  return KeySet{1} << static_cast<unsigned>(key);
}
constexpr KeySet keys(std::initializer_list<Key> list) {
  KeySet set = 0;
  for (Key key : list) set |= bit(key);
  return set;
}

// Byte by byte: the checks keep away from the library's compare, whose
// hooks the fuzzer watches.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Whether `text` holds `lower` at `at`, letters in either case.
bool startsIgnoringCase(std::string_view text, std::size_t at, std::string_view lower) {
  if (text.size() - at < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != lower[i]) return false;
  }
  return true;
}

Key keyOf(std::string_view name) {
  for (std::size_t i = 2; i < kKeyCount; ++i)
    if (sameText(name, kKeyNames[i])) return static_cast<Key>(i);
  return Key::Other;
}

// A location's four numbers as the document gives them.
struct LocationFields {
  KeySet raw = 0;
  KeySet working = 0;
  double rawU = 0, rawV = 0, workingU = 0, workingV = 0;
};

// A record object's members, gathered until it ends.
struct RecordFields {
  KeySet seen = 0;
  KeySet numbers = 0;  // the members that are numbers
  double number = 0, offset = 0, kind = 0, length = 0;
  KeySet coarse = 0;
  double coarseU = 0, coarseV = 0;
  LocationFields location;
  bool coarseOnly = false;
};

struct HeaderFields {
  KeySet seen = 0;
  KeySet numbers = 0;
  double endOffset = 0, descriptionOffset = 0;
  LocationFields centre;
};

struct ProblemFields {
  KeySet seen = 0;
  double offset = -1;
  std::string problem;
  std::string text;
};

// What the document holds, checked as the reader meets it: no tree is
// built, so a document of thousands of records costs one pass.
class Checker final : public checkers::JsonHandler {
 public:
  Checker(Bytes file, const lister::InspectedScenery& scenery, const ListerOutputs& outputs)
      : file_(file), scenery_(scenery), outputs_(outputs) {}

  std::string run() {
    expectedProblems_ = scenery::checkStructure(file_);
    if (!checkStatuses()) return fault_;
    std::string error;
    if (!checkers::scanJson(outputs_.json, *this, error))
      return fault_.empty() ? "the JSON document: " + error : fault_;
    if (outputs_.json.find('\n') != outputs_.json.size() - 1)
      return "the JSON document is not one line";
    if (!checkWalks()) return fault_;
    if (!checkListing()) return fault_;
    if (!checkSvg()) return fault_;
    return {};
  }

  bool beginObject() override { return open(false); }
  bool beginArray() override { return open(true); }
  bool key(std::string_view name) override {
    frames_.back().pending = keyOf(name);
    frames_.back().seen |= bit(frames_.back().pending);
    return true;
  }
  bool endObject() override { return close(); }
  bool endArray() override { return close(); }
  bool null() override {
    if (at({}) && pending() == Key::Header && file_.size() >= scenery::kHeaderSize)
      return failed("no header for a file that has one");
    return true;
  }
  bool boolean(bool value) override {
    if (at({Key::Sections, Key::Item, Key::Records, Key::Item}) && pending() == Key::CoarseOnly)
      record_.coarseOnly = value;
    return true;
  }
  bool number(double value) override;
  bool string(std::string_view text) override;

 private:
  struct Frame {
    Key key;  // the member or array item this value is
    bool array;
    KeySet seen = 0;           // an object's member names met
    Key pending = Key::Other;  // the member being read
    std::size_t items = 0;     // an array's items so far
  };

  bool failed(std::string what) {
    if (fault_.empty()) fault_ = std::move(what);
    return false;
  }
  Key pending() const { return frames_.back().pending; }

  // Whether the innermost open value lies at `path` below the document.
  bool at(std::initializer_list<Key> path) const {
    if (frames_.size() != path.size() + 1) return false;
    std::size_t depth = 1;
    for (Key key : path)
      if (frames_[depth++].key != key) return false;
    return true;
  }

  bool open(bool array) {
    Key key = Key::Other;
    if (!frames_.empty()) {
      Frame& parent = frames_.back();
      key = parent.array ? Key::Item : parent.pending;
      if (parent.array) ++parent.items;
    }
    frames_.push_back({key, array});
    if (at({Key::Sections, Key::Item, Key::Records, Key::Item})) record_ = {};
    if (at({Key::Problems, Key::Item})) problem_ = {};
    if (at({Key::Sections, Key::Item})) sectionNumber_ = 0;
    return true;
  }

  bool close() {
    bool ok = closing();
    frames_.pop_back();
    return ok;
  }

  bool missing(KeySet seen, KeySet wanted, const char* where) {
    for (std::size_t i = 0; i < kKeyCount; ++i)
      if ((wanted & ~seen) & (KeySet{1} << i))
        return failed(std::string(where) + ": no member " + std::string(kKeyNames[i]));
    return true;
  }

  bool closing();
  bool numberOf(Key key, double value, KeySet& numbers, double& into, Key wanted) {
    if (key != wanted) return false;
    numbers |= bit(key);
    into = value;
    return true;
  }
  bool locationNumber(LocationFields& location, std::size_t pathDepth, double value);
  bool checkLocation(const LocationFields& location, scenery::Location expected, const char* where);
  bool checkHeader();
  bool checkProblem();
  bool checkRecord();
  bool checkStatuses();
  bool checkWalks();
  bool checkListing();
  std::string expectedLine(const scenery::SectionLayout& layout, const SeenRecord& record);
  bool checkSvg();

  Bytes file_;
  const lister::InspectedScenery& scenery_;
  const ListerOutputs& outputs_;
  std::vector<scenery::Problem> expectedProblems_;
  std::vector<Frame> frames_;
  bool headerRead_ = false;
  bool descriptionRead_ = false;
  HeaderFields header_;
  RecordFields record_;
  ProblemFields problem_;
  std::size_t problems_ = 0;
  std::size_t sections_ = 0;
  int sectionNumber_ = 0;  // 0 until the section's number is read
  SectionRecords jsonRecords_;
  std::string fault_;
};

// A number of the raw or working pair of a location whose object is the
// innermost but one.
bool Checker::locationNumber(LocationFields& location, std::size_t pathDepth, double value) {
  if (frames_.size() != pathDepth) return true;
  Key pair = frames_.back().key;
  Key key = pending();
  if (key != Key::U && key != Key::V) return true;
  bool u = key == Key::U;
  if (pair == Key::Raw) {
    location.raw |= bit(key);
    (u ? location.rawU : location.rawV) = value;
  } else if (pair == Key::Working) {
    location.working |= bit(key);
    (u ? location.workingU : location.workingV) = value;
  }
  return true;
}

bool Checker::number(double value) {
  Key key = pending();
  if (at({}) && key == Key::Size && value != static_cast<double>(file_.size()))
    return failed("the JSON size is not the file's");
  if (at({Key::Header})) {
    numberOf(key, value, header_.numbers, header_.endOffset, Key::EndOffset) ||
        numberOf(key, value, header_.numbers, header_.descriptionOffset, Key::DescriptionOffset);
  }
  if (frames_.size() == 4 && frames_[1].key == Key::Header && frames_[2].key == Key::Centre)
    return locationNumber(header_.centre, 4, value);
  if (at({Key::Sections, Key::Item}) && key == Key::Number) {
    if (value < 1 || value > 9 || value != static_cast<int>(value))
      return failed("a section number outside 1..9");
    sectionNumber_ = static_cast<int>(value);
  }
  if (at({Key::Sections, Key::Item, Key::Records, Key::Item})) {
    numberOf(key, value, record_.numbers, record_.number, Key::Number) ||
        numberOf(key, value, record_.numbers, record_.offset, Key::Offset) ||
        numberOf(key, value, record_.numbers, record_.kind, Key::Kind) ||
        numberOf(key, value, record_.numbers, record_.length, Key::Length);
  }
  if (at({Key::Sections, Key::Item, Key::Records, Key::Item, Key::Coarse}) &&
      (key == Key::U || key == Key::V)) {
    record_.coarse |= bit(key);
    (key == Key::U ? record_.coarseU : record_.coarseV) = value;
  }
  if (frames_.size() == 7 && frames_[1].key == Key::Sections && frames_[3].key == Key::Records &&
      frames_[5].key == Key::Location)
    return locationNumber(record_.location, 7, value);
  if (at({Key::Problems, Key::Item}) && key == Key::Offset) problem_.offset = value;
  return true;
}

bool Checker::string(std::string_view text) {
  Key key = pending();
  if (at({}) && key == Key::Description) {
    // The description's bytes up to its zero byte or the end of the file.
    if (file_.size() < scenery::kHeaderSize) return true;
    descriptionRead_ = true;
    std::size_t from = headerOf(file_).descriptionOffset();
    std::size_t to = from;
    while (to < file_.size() && file_[to] != 0) ++to;
    std::string_view expected(reinterpret_cast<const char*>(file_.data()) + std::min(from, to),
                              to - std::min(from, to));
    if (!sameText(text, expected)) return failed("the description does not round-trip");
  }
  if (at({Key::Sections, Key::Item}) && key == Key::Name) {
    if (sectionNumber_ == 0) return failed("a section's name before its number");
    if (!sameText(text, scenery::kSections[static_cast<std::size_t>(sectionNumber_ - 1)].name))
      return failed("a section's name");
  }
  if (at({Key::Problems, Key::Item})) {
    if (key == Key::Problem) problem_.problem = text;
    if (key == Key::Text) problem_.text = text;
  }
  return true;
}

bool Checker::closing() {
  if (at({})) {
    if (!missing(frames_.back().seen,
                 keys({Key::File, Key::Size, Key::Header, Key::Description, Key::Sections,
                       Key::Markers, Key::Group, Key::Problems}),
                 "document"))
      return false;
    if (problems_ != expectedProblems_.size())
      return failed("the JSON problems are not the structure check's");
    if (file_.size() >= scenery::kHeaderSize && !(headerRead_ && descriptionRead_))
      return failed("no header object or no description string");
    return true;
  }
  if (at({Key::Header})) {
    headerRead_ = true;
    return checkHeader();
  }
  if (at({Key::Problems, Key::Item})) return checkProblem();
  if (at({Key::Sections, Key::Item, Key::Records, Key::Item})) return checkRecord();
  if (at({Key::Sections, Key::Item})) {
    ++sections_;
    return missing(frames_.back().seen, keys({Key::Number, Key::Name, Key::Offset, Key::Records}),
                   "section");
  }
  if (at({Key::Sections})) {
    std::size_t expected = file_.size() < scenery::kHeaderSize ? 0 : scenery::kSectionCount;
    if (sections_ != expected) return failed("not nine sections");
  }
  return true;
}

// A location: raw integers, and working coordinates that are exactly
// their conversion.
bool Checker::checkLocation(const LocationFields& location, scenery::Location expected,
                            const char* where) {
  KeySet both = keys({Key::U, Key::V});
  if (location.raw != both || location.working != both)
    return failed(std::string(where) + ": no raw and working u and v");
  if (location.rawU != expected.u || location.rawV != expected.v)
    return failed(std::string(where) + ": raw location differs from the file");
  if (location.workingU != scenery::rawToWorking(expected.u) ||
      location.workingV != scenery::rawToWorking(expected.v))
    return failed(std::string(where) + ": working coordinate is not the raw value's");
  return true;
}

bool Checker::checkHeader() {
  if (file_.size() < scenery::kHeaderSize) return failed("a header for a file shorter than one");
  KeySet wanted = keys(
      {Key::EndOffset, Key::DescriptionOffset, Key::Centre, Key::Boundary, Key::BoundaryMiles});
  if (!missing(frames_.back().seen, wanted, "header")) return false;
  scenery::SceneryHeader fileHeader = headerOf(file_);
  if (header_.numbers != keys({Key::EndOffset, Key::DescriptionOffset}) ||
      header_.endOffset != scenery::getLe16(file_, scenery::kEndOffsetAt) ||
      header_.descriptionOffset != fileHeader.descriptionOffset())
    return failed("header offsets differ from the file");
  return checkLocation(header_.centre, fileHeader.centre(), "centre");
}

// The problems of an independent structure check, in order, by name,
// offset and text.
bool Checker::checkProblem() {
  if (!missing(frames_.back().seen, keys({Key::Problem, Key::Offset, Key::Section, Key::Text}),
               "problem"))
    return false;
  if (problems_ >= expectedProblems_.size())
    return failed("the JSON problems are not the structure check's");
  const scenery::Problem& expected = expectedProblems_[problems_++];
  if (!sameText(problem_.problem, scenery::problemName(expected.kind)) ||
      problem_.offset != expected.offset ||
      !sameText(problem_.text, scenery::problemText(expected)))
    return failed("a JSON problem differs from the structure check's");
  return true;
}

bool Checker::checkRecord() {
  if (sectionNumber_ == 0) return failed("a section's records before its number");
  const scenery::SectionLayout& layout =
      scenery::kSections[static_cast<std::size_t>(sectionNumber_ - 1)];
  KeySet wanted = keys({Key::Number, Key::Offset, Key::Kind, Key::Length, Key::Coarse,
                        Key::Location, Key::CoarseOnly, Key::SeeObject});
  if (layout.kind == SectionKind::Navaids) wanted |= keys({Key::NavaidKind, Key::Navaid});
  if (layout.kind == SectionKind::Objects)
    wanted |= keys({Key::ObjectKind, Key::Object, Key::ObjectType});
  if (!missing(frames_.back().seen, wanted, "record")) return false;
  if (record_.numbers != keys({Key::Number, Key::Offset, Key::Kind, Key::Length}))
    return failed("a record's number, offset, kind or length is no number");
  double offset = record_.offset;
  if (offset < 0 || offset + scenery::kRecordHeadSize > static_cast<double>(file_.size()))
    return failed("a record outside the file");
  Bytes bytes = file_.subspan(static_cast<std::size_t>(offset));
  std::uint16_t length = scenery::recordLength(bytes);
  if (record_.kind != bytes[scenery::kKindAt] || record_.length != length || length > bytes.size())
    return failed("a record's kind or length differs from the file");
  if (record_.coarse != keys({Key::U, Key::V}) ||
      record_.coarseU != scenery::recordCoarseU(bytes) ||
      record_.coarseV != scenery::recordCoarseV(bytes))
    return failed("a record's coarse words differ from the file");
  scenery::Location expected;
  if (record_.coarseOnly) {
    expected = {scenery::coarseToRaw(scenery::recordCoarseU(bytes)),
                scenery::coarseToRaw(scenery::recordCoarseV(bytes))};
  } else {
    std::array<std::uint8_t, 64> field{};
    std::copy_n(bytes.begin(), std::min<std::size_t>(length, field.size()), field.begin());
    expected = {scenery::getLe32(field, layout.uAt), scenery::getLe32(field, layout.vAt)};
  }
  if (!checkLocation(record_.location, expected, "record location")) return false;
  jsonRecords_[sectionIndex(layout.kind)].push_back(
      {static_cast<int>(record_.number), static_cast<std::uint32_t>(offset), length});
  return true;
}

// Each status says whether the structure check found problems, and the
// inspection found as many.
bool Checker::checkStatuses() {
  if (scenery_.problems.size() != expectedProblems_.size())
    return failed("the inspection's problems are not the structure check's");
  int status = expectedProblems_.empty() ? 0 : 1;
  if (outputs_.jsonStatus != status || outputs_.svgStatus != status ||
      outputs_.checkStatus != status)
    return failed("an exit status disagrees with the problem list");
  return true;
}

// The walk of the structure check and the record reader's: where a
// section reads cleanly to its end byte and no problem lies in it, the
// two agree; elsewhere the check's records are the reader's first ones.
bool Checker::checkWalks() {
  Collector walked;
  std::vector<scenery::Problem> problems = scenery::walkStructure(file_, walked);
  std::array<bool, scenery::kSectionCount> clean{};
  SectionRecords read = readWithRecordStream(file_, clean);
  for (std::size_t i = 0; i < scenery::kSectionCount; ++i) {
    if (walked.seen[i] != jsonRecords_[i]) return failed("the JSON records are not the walk's");
    bool damaged = std::any_of(problems.begin(), problems.end(), [&](const auto& problem) {
      return problem.section && sectionIndex(*problem.section) == i;
    });
    bool headerDamaged = std::any_of(problems.begin(), problems.end(), [&](const auto& problem) {
      return !problem.section || problem.kind == scenery::ProblemKind::FileTooLarge;
    });
    if (!damaged && !headerDamaged && clean[i] && walked.seen[i] != read[i])
      return failed("the record reader and the structure check disagree");
    if (!isPrefix(walked.seen[i], read[i]))
      return failed("the structure check found records the record reader did not");
    if (!damaged && !headerDamaged && !clean[i] && file_.size() >= scenery::kHeaderSize)
      return failed("a section the reader could not finish has no problem");
  }
  return true;
}

// The plain listing's record lines: the JSON records' numbers and
// positions, section by section.
bool Checker::checkListing() {
  if (file_.size() < scenery::kHeaderSize) return true;
  std::array<std::vector<std::string>, scenery::kSectionCount> lines;
  std::size_t section = scenery::kSectionCount;
  std::string_view text = outputs_.listing;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The file's line holds the description, which may read like a
    // record or a section title; its controls are escaped, so it is one
    // line.
    if (line.starts_with("File: ")) continue;
    if (line.size() >= 4 && line[0] == '[' && line[2] == ']' && line[3] == ' ' &&
        line.find("] Loc = ") == std::string_view::npos) {
      section = static_cast<std::size_t>(line[1] - '1');
      if (section >= scenery::kSectionCount) return failed("a listing section out of range");
      continue;
    }
    if (line.find("] Loc = ") != std::string_view::npos) {
      if (section >= scenery::kSectionCount) return failed("a listed record before a section");
      lines[section].emplace_back(line);
    }
  }
  for (std::size_t i = 0; i < scenery::kSectionCount; ++i) {
    const std::vector<SeenRecord>& records = jsonRecords_[i];
    if (records.size() > lines[i].size()) return failed("the listing has fewer records");
    for (std::size_t r = 0; r < records.size(); ++r)
      if (lines[i][r] != expectedLine(scenery::kSections[i], records[r]))
        return failed("a listing line is not the record's: " + lines[i][r]);
  }
  return true;
}

std::string Checker::expectedLine(const scenery::SectionLayout& layout, const SeenRecord& record) {
  // The record's first bytes, zero past its end, as a record buffer holds
  // them.
  std::array<std::uint8_t, 64> field{};
  std::copy_n(file_.begin() + record.offset, std::min<std::size_t>(record.length, field.size()),
              field.begin());
  Bytes bytes(field);
  char text[96];
  if (scenery::isCoarseOnly(layout.kind, bytes)) {
    std::snprintf(text, sizeof text, "[%4d] Loc = %lu:%lu ", record.number,
                  static_cast<unsigned long>(scenery::coarseDisplay(
                      static_cast<std::uint16_t>(scenery::recordCoarseU(bytes)))),
                  static_cast<unsigned long>(scenery::coarseDisplay(
                      static_cast<std::uint16_t>(scenery::recordCoarseV(bytes)))));
  } else {
    scenery::Location at = scenery::recordLocation(layout.kind, bytes);
    std::snprintf(text, sizeof text, "[%4d] Loc = %6.4f:%6.4f ", record.number,
                  scenery::rawToWorking(at.u), scenery::rawToWorking(at.v));
  }
  std::string line = text;
  if (layout.kind == SectionKind::TimingGates && scenery::isSeeObjectRecord(layout.kind, bytes))
    line += ' ';
  return line + scenery::recordKindName(layout.kind, bytes);
}

// Well-formed, an <svg> root, and nothing that runs or reaches outside
// the document.
bool Checker::checkSvg() {
  std::string_view svg = outputs_.svg;
  std::string error = checkers::xmlWellFormednessError(svg);
  if (!error.empty()) return failed("the map is not well-formed: " + error);
  std::size_t root = svg.find('<');
  while (root != std::string_view::npos &&
         (svg.substr(root, 2) == "<?" || svg.substr(root, 4) == "<!--"))
    root = svg.find('<', svg.find('>', root));
  if (root == std::string_view::npos || svg.substr(root, 5) != "<svg ")
    return failed("the map's root is not <svg>");
  // The markup alone, ignoring case, in one pass: the character data
  // between tags is the file's text, escaped, and may say anything.
  bool inTag = false;
  for (std::size_t at = 0; at < svg.size(); ++at) {
    char c = svg[at];
    if (c == '<') inTag = true;
    if (!inTag) continue;
    if (c == '>') {
      inTag = false;
      continue;
    }
    // Only where a word of concern could start.
    char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    if (lower != '<' && lower != 'j' && lower != '@' && lower != 'h' && lower != 'u') continue;
    for (std::string_view banned :
         {"<script", "javascript:", "<foreignobject", "<style", "@import"})
      if (startsIgnoringCase(svg, at, banned))
        return failed("the map holds " + std::string(banned));
    for (std::string_view reference : {"href=\"", "url("}) {
      std::size_t target = at + reference.size();
      if (startsIgnoringCase(svg, at, reference) && target < svg.size() && svg[target] != '#')
        return failed("the map refers outside itself: " + std::string(svg.substr(at, 60)));
    }
  }
  return true;
}

}  // namespace

std::string listerFault(scenery::Bytes file, const lister::InspectedScenery& scenery,
                        const ListerOutputs& outputs) {
  return Checker(file, scenery, outputs).run();
}

}  // namespace fuzz
