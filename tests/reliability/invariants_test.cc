// Invariants of the editor's operations over random sceneries, run
// in-process: seeded and so reproducible (a failure names its seed).
//
// - Every file a run writes lists without damage, and its header's offsets
//   are where a walk over its records finds each section and its end.
// - Reorder permutes each section.
// - Copy, then Paste of the CUT file into the same file with the key point
//   left where it was, puts every pasted record at its raw position again.
// - Cut, then Paste at the same place, gives back every record.
// - Move by zero changes nothing.
// - A MAP file numbers every old and every new record of a section once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lister/scenery_lister.h"
#include "scenery/byte_order.h"
#include "tests/reliability/town.h"
#include "tests/support/captured_stream.h"
#include "tests/support/editor_harness.h"
#include "tests/support/random_scenery.h"

namespace scenery::testing {
namespace {

constexpr int kSeeds = 300;
using Records = std::vector<ByteVector>;

// --- Reading files back ----------------------------------------------------

Records sectionRecords(const ByteVector& file, SectionKind kind) {
  Records records;
  for (std::size_t at : recordOffsets(file, kind)) {
    std::size_t length = getLe16(file, at + kLengthAt);
    records.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                         file.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  return records;
}

// A VOR's u reaches a destination in whole units.
ByteVector asWrittenToDestination(ByteVector record, SectionKind kind) {
  const SectionLayout& navaids = sectionLayout(SectionKind::Navaids);
  if (kind == SectionKind::Navaids && navaidKind(record) == kNavaidVor)
    putLe32(record, navaids.uAt, wholeUnits(getLe32(record, navaids.uAt)));
  return record;
}

Records asWrittenToDestination(Records records, SectionKind kind) {
  for (ByteVector& record : records) record = asWrittenToDestination(record, kind);
  return records;
}

Records sorted(Records records) {
  std::sort(records.begin(), records.end());
  return records;
}

// A file the editor wrote: the standard shape, every header offset where
// the walk over the records finds it, the end offset its length, and a
// listing without damage.
void expectWellFormed(const EditorHarness& editor, const std::string& name) {
  SCOPED_TRACE(name);
  ByteVector file = editor.get(name);
  ASSERT_GE(file.size(), kHeaderSize + kDescriptionSize + kSectionCount);
  EXPECT_EQ(getLe16(file, kDescriptionOffsetAt), kStandardDescriptionOffset);
  std::size_t at = kStandardNavaidsOffset;
  for (const SectionLayout& layout : kSections) {
    ASSERT_EQ(getLe16(file, layout.entryAt), at) << layout.name;
    while (at < file.size() && file[at] != kEndByte) {
      std::uint16_t length = getLe16(file, at + kLengthAt);
      ASSERT_TRUE(validRecordLength(length)) << layout.name << " at " << at;
      at += length;
    }
    ASSERT_LT(at, file.size()) << layout.name << " has no end byte";
    ++at;
  }
  EXPECT_EQ(at, file.size());
  EXPECT_EQ(getLe16(file, kEndOffsetAt), file.size());
  std::string path = (editor.dir() / name).string();
  scenery::testing::CapturedStream sink;
  EXPECT_EQ(lister::listScenery(path.c_str(), sink.stream(), sink.stream(),
                                lister::DescriptionBytes::Exact),
            lister::kExitSuccess);
}

EditorOutcome runOrFail(EditorHarness& editor, const std::string& keys) {
  EditorOutcome outcome = editor.run({"TOWN"}, keys);
  EXPECT_EQ(outcome.status, 0) << keys << "\n" << outcome.screen << outcome.errorOutput;
  return outcome;
}

// --- MAP files -------------------------------------------------------------

struct MapSection {
  std::vector<int> oldNumbers;  // every old number that has a line
  std::vector<int> newNumbers;  // every new number that has a line
};

std::map<int, MapSection> readMap(const std::string& text) {
  std::map<int, MapSection> sections;
  std::istringstream lines(text);
  std::string line;
  int section = 0;
  while (std::getline(lines, line)) {
    int oldNumber = 0, newNumber = 0, title = 0;
    char name[32];
    if (line.find("--->") == line.npos) {
      if (std::sscanf(line.c_str(), "[%d] %31s", &title, name) == 2) section = title;
      continue;
    }
    if (std::sscanf(line.c_str(), "[NEW] ---> [%d]", &newNumber) == 1) {
      sections[section].newNumbers.push_back(newNumber);
    } else if (std::sscanf(line.c_str(), "[%d] ---> [DELETED]", &oldNumber) == 1 &&
               line.find("DELETED") != line.npos) {
      sections[section].oldNumbers.push_back(oldNumber);
    } else if (std::sscanf(line.c_str(), "[%d] ---> [%d]", &oldNumber, &newNumber) == 2) {
      sections[section].oldNumbers.push_back(oldNumber);
      sections[section].newNumbers.push_back(newNumber);
    }
  }
  return sections;
}

// 1, 2, ..., count, each once.
void expectEachOnce(std::vector<int> numbers, std::size_t count, const char* which) {
  std::sort(numbers.begin(), numbers.end());
  std::vector<int> expected(count);
  for (std::size_t i = 0; i < count; ++i) expected[i] = static_cast<int>(i + 1);
  EXPECT_EQ(numbers, expected) << which;
}

// --- The invariants --------------------------------------------------------

// Keys with markers saved and everything selected.
std::string keys(char operation, bool cutFile, bool map) {
  std::string script(1, operation);
  if (cutFile) script += "GROUP\n";
  script += "Y\r";
  if (operation == 'D' || operation == 'T' || operation == 'P' || operation == 'R')
    script += map ? 'Y' : 'N';
  if (operation == 'A') script += 'N';
  return script;
}

TEST(Invariants, EveryOperationWritesWellFormedFiles) {
  forEachSeed(kSeeds, [](Rng& rng, int seed) {
    const ByteVector town = randomScenery(rng);
    for (const Operation& op : kOperations) {
      SCOPED_TRACE(op.name);
      EditorHarness editor;
      editor.put("TOWN.SC1", town);
      if (op.key == 'P') {
        Rng cutRng(static_cast<Rng::result_type>(seed + 100000));
        editor.put("GROUP.CUT", randomScenery(cutRng));
      }
      runOrFail(editor, keys(op.key, op.cutFile, false));
      expectWellFormed(editor, "TOWN.SC1");
      if (op.key == 'C' || op.key == 'T') expectWellFormed(editor, "GROUP.CUT");
    }
  });
}

TEST(Invariants, ReorderPermutesEverySection) {
  forEachSeed(kSeeds, [](Rng& rng, int) {
    const ByteVector town = randomScenery(rng);
    EditorHarness editor;
    editor.put("TOWN.SC1", town);
    runOrFail(editor, keys('R', false, false));
    for (const SectionLayout& layout : kSections)
      EXPECT_EQ(sorted(sectionRecords(editor.get("TOWN.SC1"), layout.kind)),
                sorted(asWrittenToDestination(sectionRecords(town, layout.kind), layout.kind)))
          << layout.name;
  });
}

TEST(Invariants, CopyThenPasteInPlaceRestoresEveryPosition) {
  forEachSeed(kSeeds, [](Rng& rng, int) {
    const ByteVector town = randomScenery(rng);
    EditorHarness editor;
    editor.put("TOWN.SC1", town);
    runOrFail(editor, keys('C', true, false));
    ByteVector copied = editor.get("TOWN.SC1");
    ByteVector cut = editor.get("GROUP.CUT");
    runOrFail(editor, keys('P', true, false));
    ByteVector pasted = editor.get("TOWN.SC1");
    for (const SectionLayout& layout : kSections) {
      Records group = asWrittenToDestination(sectionRecords(cut, layout.kind), layout.kind);
      Records expected = group;
      for (const ByteVector& record : sectionRecords(copied, layout.kind))
        expected.push_back(record);
      EXPECT_EQ(sectionRecords(pasted, layout.kind), expected) << layout.name;
    }
  });
}

TEST(Invariants, CutThenPasteInPlaceGivesBackEveryRecord) {
  forEachSeed(kSeeds, [](Rng& rng, int) {
    const ByteVector town = randomScenery(rng);
    EditorHarness editor;
    editor.put("TOWN.SC1", town);
    runOrFail(editor, keys('T', true, false));
    runOrFail(editor, keys('P', true, false));
    for (const SectionLayout& layout : kSections)
      EXPECT_EQ(sorted(sectionRecords(editor.get("TOWN.SC1"), layout.kind)),
                sorted(asWrittenToDestination(sectionRecords(town, layout.kind), layout.kind)))
          << layout.name;
  });
}

TEST(Invariants, MoveByZeroChangesNothing) {
  forEachSeed(kSeeds, [](Rng& rng, int) {
    const ByteVector town = randomScenery(rng, {.keyPointsApart = false});
    for (char operation : {'M', 'A'}) {
      EditorHarness editor;
      editor.put("TOWN.SC1", town);
      runOrFail(editor, keys(operation, false, false));
      ByteVector moved = editor.get("TOWN.SC1");
      EXPECT_EQ(ByteVector(moved.begin(), moved.begin() + kHeaderSize + kDescriptionSize),
                ByteVector(town.begin(), town.begin() + kHeaderSize + kDescriptionSize));
      for (const SectionLayout& layout : kSections)
        EXPECT_EQ(sectionRecords(moved, layout.kind),
                  asWrittenToDestination(sectionRecords(town, layout.kind), layout.kind))
            << operation << " " << layout.name;
      EXPECT_EQ(moved.size(), town.size());
    }
  });
}

// Marker records have no number: the Objects section's old records less
// the markers of the operation, its new records likewise.
std::size_t objectMarkersOf(char operation) {
  switch (operation) {
    case 'D':
    case 'R':
      return 2;  // the two boundary markers
    case 'T':
      return 3;  // and the later key point marker
    default:
      return 1;  // Paste: the later key point marker
  }
}

TEST(Invariants, MapFileNumbersEveryRecordOnce) {
  forEachSeed(kSeeds, [](Rng& rng, int seed) {
    const ByteVector town = randomScenery(rng);
    for (char operation : {'D', 'T', 'P', 'R'}) {
      SCOPED_TRACE(std::string(1, operation));
      EditorHarness editor;
      editor.put("TOWN.SC1", town);
      ByteVector cut;
      if (operation == 'P') {
        Rng cutRng(static_cast<Rng::result_type>(seed + 100000));
        cut = randomScenery(cutRng);
        editor.put("GROUP.CUT", cut);
      }
      runOrFail(editor, keys(operation, operation == 'T' || operation == 'P', true));
      std::map<int, MapSection> map = readMap(readText(editor.dir() / "TOWN.MAP"));
      ByteVector written = editor.get("TOWN.SC1");
      for (const SectionLayout& layout : kSections) {
        SCOPED_TRACE(layout.name);
        std::size_t markers = layout.kind == SectionKind::Objects ? objectMarkersOf(operation) : 0;
        std::size_t oldCount = sectionRecords(town, layout.kind).size() - markers;
        std::size_t newCount = sectionRecords(written, layout.kind).size() - markers;
        const MapSection& numbers = map[layout.number];
        expectEachOnce(numbers.oldNumbers, oldCount, "old numbers");
        if (operation == 'R')
          expectEachOnce(numbers.newNumbers, oldCount, "new numbers");
        else
          expectEachOnce(numbers.newNumbers, newCount, "new numbers");
      }
    }
  });
}

}  // namespace
}  // namespace scenery::testing
