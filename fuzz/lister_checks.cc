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

using checkers::JsonValue;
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

class Checker {
 public:
  Checker(Bytes file, const lister::InspectedScenery& scenery, const ListerOutputs& outputs)
      : file_(file), scenery_(scenery), outputs_(outputs) {}

  std::string run() {
    std::string error;
    std::optional<JsonValue> json = checkers::readJson(outputs_.json, error);
    if (!json) return "the JSON document: " + error;
    if (outputs_.json.find('\n') != outputs_.json.size() - 1)
      return "the JSON document is not one line";
    if (!checkDocument(*json)) return fault_;
    if (!checkWalks()) return fault_;
    if (!checkListing()) return fault_;
    if (!checkSvg()) return fault_;
    return {};
  }

 private:
  bool failed(std::string what) {
    if (fault_.empty()) fault_ = std::move(what);
    return false;
  }

  // The members the manual page names, each present with its type.
  bool has(const JsonValue& object, std::initializer_list<const char*> names, const char* where) {
    if (object.type != JsonValue::Type::Object) return failed(std::string(where) + ": no object");
    for (const char* name : names)
      if (object.member(name) == nullptr) return failed(std::string(where) + ": no member " + name);
    return true;
  }
  double number(const JsonValue& object, const char* name) {
    const JsonValue* value = object.member(name);
    return value != nullptr && value->type == JsonValue::Type::Number ? value->number : -1e300;
  }

  // A location: raw integers, and working coordinates that are exactly
  // their conversion.
  bool checkLocation(const JsonValue& location, scenery::Location expected, const char* where) {
    if (!has(location, {"raw", "working"}, where)) return false;
    const JsonValue& raw = *location.member("raw");
    const JsonValue& working = *location.member("working");
    if (!has(raw, {"u", "v"}, where) || !has(working, {"u", "v"}, where)) return false;
    if (number(raw, "u") != expected.u || number(raw, "v") != expected.v)
      return failed(std::string(where) + ": raw location differs from the file");
    if (number(working, "u") != scenery::rawToWorking(expected.u) ||
        number(working, "v") != scenery::rawToWorking(expected.v))
      return failed(std::string(where) + ": working coordinate is not the raw value's");
    return true;
  }

  bool checkDocument(const JsonValue& json) {
    if (!has(json,
             {"file", "size", "header", "description", "sections", "markers", "group", "problems"},
             "document"))
      return false;
    if (number(json, "size") != static_cast<double>(file_.size()))
      return failed("the JSON size is not the file's");
    const JsonValue& header = *json.member("header");
    if (file_.size() < scenery::kHeaderSize) {
      if (!header.isNull()) return failed("a header for a file shorter than one");
    } else {
      if (!has(header, {"endOffset", "descriptionOffset", "centre", "boundary", "boundaryMiles"},
               "header"))
        return false;
      scenery::SceneryHeader fileHeader = headerOf(file_);
      if (number(header, "endOffset") != scenery::getLe16(file_, scenery::kEndOffsetAt) ||
          number(header, "descriptionOffset") != fileHeader.descriptionOffset())
        return failed("header offsets differ from the file");
      if (!checkLocation(*header.member("centre"), fileHeader.centre(), "centre")) return false;
      if (!checkDescription(*json.member("description"), fileHeader.descriptionOffset()))
        return false;
    }
    if (!checkProblems(*json.member("problems"))) return false;
    return checkSections(*json.member("sections"));
  }

  // The description's bytes up to its zero byte or the end of the file.
  bool checkDescription(const JsonValue& description, std::uint16_t offset) {
    if (description.type != JsonValue::Type::String) return failed("description: no string");
    std::string expected;
    for (std::size_t at = offset; at < file_.size() && file_[at] != 0; ++at)
      expected += static_cast<char>(file_[at]);
    if (description.text != expected) return failed("the description does not round-trip");
    return true;
  }

  // The problems of an independent structure check, in order, by name and
  // offset; and each status says whether there were any.
  bool checkProblems(const JsonValue& problems) {
    std::vector<scenery::Problem> expected = scenery::checkStructure(file_);
    if (problems.type != JsonValue::Type::Array || problems.items.size() != expected.size())
      return failed("the JSON problems are not the structure check's");
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const JsonValue& problem = problems.items[i];
      if (!has(problem, {"problem", "offset", "section", "text"}, "problem")) return false;
      if (problem.member("problem")->text != scenery::problemName(expected[i].kind) ||
          number(problem, "offset") != expected[i].offset ||
          problem.member("text")->text != scenery::problemText(expected[i]))
        return failed("a JSON problem differs from the structure check's");
    }
    if (scenery_.problems.size() != expected.size())
      return failed("the inspection's problems are not the structure check's");
    int status = expected.empty() ? 0 : 1;
    if (outputs_.jsonStatus != status || outputs_.svgStatus != status ||
        outputs_.checkStatus != status)
      return failed("an exit status disagrees with the problem list");
    return true;
  }

  bool checkSections(const JsonValue& sections) {
    if (sections.type != JsonValue::Type::Array ||
        sections.items.size() != (file_.size() < scenery::kHeaderSize ? 0 : scenery::kSectionCount))
      return file_.size() < scenery::kHeaderSize ? true : failed("not nine sections");
    for (const JsonValue& section : sections.items) {
      if (!has(section, {"number", "name", "offset", "records"}, "section")) return false;
      int sectionNumber = static_cast<int>(number(section, "number"));
      if (sectionNumber < 1 || sectionNumber > 9) return failed("a section number outside 1..9");
      const scenery::SectionLayout& layout =
          scenery::kSections[static_cast<std::size_t>(sectionNumber - 1)];
      if (section.member("name")->text != layout.name) return failed("a section's name");
      std::vector<SeenRecord>& listed = jsonRecords_[sectionIndex(layout.kind)];
      for (const JsonValue& record : section.member("records")->items) {
        if (!checkRecord(layout, record)) return false;
        listed.push_back({static_cast<int>(number(record, "number")),
                          static_cast<std::uint32_t>(number(record, "offset")),
                          static_cast<std::uint16_t>(number(record, "length"))});
      }
    }
    return true;
  }

  bool checkRecord(const scenery::SectionLayout& layout, const JsonValue& record) {
    if (!has(
            record,
            {"number", "offset", "kind", "length", "coarse", "location", "coarseOnly", "seeObject"},
            "record"))
      return false;
    double offset = number(record, "offset");
    if (offset < 0 || offset + scenery::kRecordHeadSize > static_cast<double>(file_.size()))
      return failed("a record outside the file");
    Bytes bytes = file_.subspan(static_cast<std::size_t>(offset));
    std::uint16_t length = scenery::recordLength(bytes);
    if (number(record, "kind") != bytes[scenery::kKindAt] || number(record, "length") != length ||
        length > bytes.size())
      return failed("a record's kind or length differs from the file");
    const JsonValue& coarse = *record.member("coarse");
    if (!has(coarse, {"u", "v"}, "coarse")) return false;
    if (number(coarse, "u") != scenery::recordCoarseU(bytes) ||
        number(coarse, "v") != scenery::recordCoarseV(bytes))
      return failed("a record's coarse words differ from the file");
    bool coarseOnly = record.member("coarseOnly")->boolean;
    scenery::Location expected;
    if (coarseOnly) {
      expected = {scenery::coarseToRaw(scenery::recordCoarseU(bytes)),
                  scenery::coarseToRaw(scenery::recordCoarseV(bytes))};
    } else {
      std::array<std::uint8_t, 64> field{};
      std::copy_n(bytes.begin(), std::min<std::size_t>(length, field.size()), field.begin());
      expected = {scenery::getLe32(field, layout.uAt), scenery::getLe32(field, layout.vAt)};
    }
    if (!checkLocation(*record.member("location"), expected, "record location")) return false;
    if (layout.kind == SectionKind::Navaids && !has(record, {"navaidKind", "navaid"}, "navaid"))
      return false;
    if (layout.kind == SectionKind::Objects &&
        !has(record, {"objectKind", "object", "objectType"}, "object"))
      return false;
    return true;
  }

  // The walk of the structure check and the record reader's: where a
  // section reads cleanly to its end byte and no problem lies in it, the
  // two agree; elsewhere the check's records are the reader's first ones.
  bool checkWalks() {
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
  bool checkListing() {
    if (file_.size() < scenery::kHeaderSize) return true;
    std::array<std::vector<std::string>, scenery::kSectionCount> lines;
    std::size_t section = scenery::kSectionCount;
    std::string_view text = outputs_.listing;
    while (!text.empty()) {
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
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

  std::string expectedLine(const scenery::SectionLayout& layout, const SeenRecord& record) {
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
  bool checkSvg() {
    std::string_view svg = outputs_.svg;
    std::string error = checkers::xmlWellFormednessError(svg);
    if (!error.empty()) return failed("the map is not well-formed: " + error);
    std::size_t root = svg.find('<');
    while (root != std::string_view::npos &&
           (svg.substr(root, 2) == "<?" || svg.substr(root, 4) == "<!--"))
      root = svg.find('<', svg.find('>', root));
    if (root == std::string_view::npos || svg.substr(root, 5) != "<svg ")
      return failed("the map's root is not <svg>");
    // The markup alone, lower-cased: the character data between tags is
    // the file's text, escaped, and may say anything.
    std::string markup;
    bool inTag = false;
    for (char c : svg) {
      if (c == '<') inTag = true;
      if (inTag) markup += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
      if (c == '>') {
        inTag = false;
        markup += ' ';
      }
    }
    for (const char* banned : {"<script", "javascript:", "<foreignobject", "<style", "@import"})
      if (markup.find(banned) != std::string::npos)
        return failed(std::string("the map holds ") + banned);
    for (const char* reference : {"href=\"", "url("}) {
      for (std::size_t at = markup.find(reference); at != std::string::npos;
           at = markup.find(reference, at + 1)) {
        std::size_t target = at + std::string_view(reference).size();
        if (target < markup.size() && markup[target] != '#')
          return failed("the map refers outside itself: " + markup.substr(at, 60));
      }
    }
    return true;
  }

  Bytes file_;
  const lister::InspectedScenery& scenery_;
  const ListerOutputs& outputs_;
  SectionRecords jsonRecords_;
  std::string fault_;
};

}  // namespace

std::string listerFault(scenery::Bytes file, const lister::InspectedScenery& scenery,
                        const ListerOutputs& outputs) {
  return Checker(file, scenery, outputs).run();
}

}  // namespace fuzz
