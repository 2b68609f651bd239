// Helpers for the tests of whole editor operations: positions in whole
// units, the records and screen cells of a run's result, the MAP file's
// text and the CUT file's description.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/editor_harness.h"

namespace scenery::testing {

// The text without its trailing blanks.
inline std::string trimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The message line of a run's end, without its trailing blanks.
inline std::string messageOf(const EditorOutcome& outcome) {
  return trimmedRight(outcome.messageLine);
}

// `length` characters of the final screen from (row, column), both from 1.
inline std::string screenAt(const EditorOutcome& outcome, int row, int column, int length) {
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) start = outcome.screen.find('\n', start) + 1;
  return outcome.screen.substr(start + static_cast<std::size_t>(column - 1),
                               static_cast<std::size_t>(length));
}

// Equal bytes, or where the two first differ.
inline ::testing::AssertionResult sameBytes(const ByteVector& actual, const ByteVector& expected) {
  std::size_t common = std::min(actual.size(), expected.size());
  std::size_t at = 0;
  while (at < common && actual[at] == expected[at]) ++at;
  if (at == common && actual.size() == expected.size()) return ::testing::AssertionSuccess();
  auto byteAt = [at](const ByteVector& bytes) {
    return at < bytes.size() ? std::to_string(bytes[at]) : std::string("end");
  };
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " and " << expected.size() << ", first difference at "
         << at << ": " << byteAt(actual) << " instead of " << byteAt(expected);
}

// Each record of a section of a whole file, as its bytes.
inline std::vector<ByteVector> sectionRecords(const ByteVector& file, SectionKind section) {
  std::vector<ByteVector> records;
  for (std::size_t at : recordOffsets(file, section)) {
    auto begin = file.begin() + static_cast<std::ptrdiff_t>(at);
    records.emplace_back(begin, begin + getLe16(file, at + kLengthAt));
  }
  return records;
}

// The object kinds of a file's Objects section, in file order.
inline std::vector<std::uint16_t> objectKinds(const ByteVector& file) {
  std::vector<std::uint16_t> kinds;
  for (const ByteVector& record : sectionRecords(file, SectionKind::Objects))
    kinds.push_back(objectKind(record));
  return kinds;
}

// The description text every CUT file carries.
inline ByteVector cutDescription() {
  const std::string text = "KELDRIN .CUT Object Group     ";
  ByteVector bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// A builder for a CUT file whose reference point is `reference`.
inline SceneryBuilder cutFile(Location reference) {
  SceneryBuilder builder;
  builder.descriptionBytes(cutDescription()).centre(reference);
  return builder;
}

inline std::string mapText(const EditorHarness& editor, const std::string& name = "TOWN.MAP") {
  return readText(editor.dir() / name);
}

// The lines of one section of a MAP file, after its title and heads.
struct MapSection {
  SectionKind section;
  std::vector<std::string> lines;
};

// A whole MAP file of TOWN.SC1: every section's title and column heads,
// and the lines given for some of them.
inline std::string expectedMap(const std::vector<MapSection>& sections) {
  static const char* const kTitles[kSectionCount] = {
      "\n[1] Navaids\n",   "\n[2] Polygons\n",     "\n[3] Rivers\n",
      "\n[4] Roads\n",     "\n[5] Lines\n",        "\n[6] Runways\n",
      "\n[7] Mountains\n", "\n[8] Timing Gates\n", "\n[9] Objects\n"};
  std::string text = "KELDRIN MAP file for TOWN.SC1\n";
  for (std::size_t i = 0; i < kSectionCount; ++i) {
    text += kTitles[i];
    text += "Orig.       New\n----------------\n";
    for (const MapSection& given : sections)
      if (static_cast<std::size_t>(given.section) == i)
        for (const std::string& line : given.lines) text += line + "\n";
  }
  return text;
}

}  // namespace scenery::testing
