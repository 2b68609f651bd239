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
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lister/scenery_lister.h"
#include "scenery/byte_order.h"
#include "tests/reliability/town.h"
#include "tests/support/editor_harness.h"

namespace scenery::testing {
namespace {

constexpr int kSeeds = 300;
using Records = std::vector<ByteVector>;
using Rng = std::mt19937;

int uniform(Rng& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

// --- Random sceneries ------------------------------------------------------

// Raw positions within +-2^29, where a translation there and back is exact.
constexpr RawCoordinate kRawLimit = 1 << 29;

struct Rectangle {
  Location low;
  Location high;
};

RawCoordinate between(Rng& rng, RawCoordinate a, RawCoordinate b) {
  return std::uniform_int_distribution<RawCoordinate>(std::min(a, b), std::max(a, b))(rng);
}

// Half of the positions inside the group's rectangle, the rest anywhere.
Location randomPosition(Rng& rng, const Rectangle& group) {
  if (uniform(rng, 0, 1) == 0)
    return {between(rng, group.low.u, group.high.u), between(rng, group.low.v, group.high.v)};
  return {between(rng, -kRawLimit, kRawLimit), between(rng, -kRawLimit, kRawLimit)};
}

Record randomBody(Rng& rng, std::uint16_t length) {
  Record record(length, static_cast<std::uint8_t>(uniform(rng, 0, 0x78)));
  for (std::size_t i = kRecordHeadSize; i < length; ++i)
    record.byteAt(i, static_cast<std::uint8_t>(uniform(rng, 0, 255)));
  return record;
}

// The shortest record that holds the section's position fields.
std::uint16_t minimumLength(SectionKind kind) {
  const SectionLayout& layout = sectionLayout(kind);
  std::size_t end = std::max({layout.uAt, layout.vAt}) + 4;
  if (kind == SectionKind::Objects) end = std::max(end, kMarkerSlotSize);
  return static_cast<std::uint16_t>(end);
}

Record randomRecord(Rng& rng, SectionKind kind, const Rectangle& group) {
  Location at = randomPosition(rng, group);
  std::uint16_t length = static_cast<std::uint16_t>(minimumLength(kind) + uniform(rng, 0, 12));
  if (kind == SectionKind::TimingGates && uniform(rng, 0, 1) == 0) length = kTimingGateLength;
  Record record = randomBody(rng, length);
  if (kind == SectionKind::Navaids) {
    static constexpr std::uint8_t kKinds[] = {kNavaidNdb,          kNavaidSeeObject, kNavaidVor,
                                              kNavaidMarkerBeacon, kNavaidIls,       0};
    record.byteAt(kNavaidKindAt, kKinds[uniform(rng, 0, 5)]);
  }
  if (kind == SectionKind::Objects) {
    // Any kind but the four marker kinds, which the markers below use.
    int objectKind = uniform(rng, 0, 56);
    if (objectKind >= 0x20) objectKind += 4;
    record.le16At(kObjectKindAt, static_cast<std::uint16_t>(objectKind));
  }
  if (isCoarseOnly(kind, record.bytes()))
    record.coarseLocation(at);
  else
    record.bodyLocation(kind, at);
  return record;
}

struct RandomTown {
  ByteVector file;
  std::size_t objectMarkers = 4;  // two boundary markers, two key points
};

// A scenery with up to six records in every section, the group marked by
// two boundary markers and two key point markers among the objects.
// `keyPointsApart` false puts both key points at one place.
RandomTown randomTown(Rng& rng, bool keyPointsApart = true) {
  Location corner1{between(rng, -kRawLimit, kRawLimit), between(rng, -kRawLimit, kRawLimit)};
  Location corner2{between(rng, -kRawLimit, kRawLimit), between(rng, -kRawLimit, kRawLimit)};
  Rectangle group{{std::min(corner1.u, corner2.u), std::min(corner1.v, corner2.v)},
                  {std::max(corner1.u, corner2.u), std::max(corner1.v, corner2.v)}};
  SceneryBuilder builder;
  builder.centre(randomPosition(rng, group));
  for (const SectionLayout& layout : kSections) {
    if (layout.kind == SectionKind::Objects) continue;
    for (int i = uniform(rng, 0, 6); i > 0; --i)
      builder.add(layout.kind, randomRecord(rng, layout.kind, group));
  }
  Location key1 = randomPosition(rng, group);
  Location key2 = keyPointsApart ? randomPosition(rng, group) : key1;
  std::vector<Record> objects;
  for (int i = uniform(rng, 0, 8); i > 0; --i)
    objects.push_back(randomRecord(rng, SectionKind::Objects, group));
  // The markers in file order: boundary 1 before boundary 2, key point 1
  // before key point 2, mixed among the objects.
  std::vector<Record> markers = {object(0x20, corner1, 31), object(0x22, key1),
                                 object(0x21, corner2), object(0x23, key2, 40)};
  std::size_t place = 0;
  for (Record& marker : markers) {
    place = static_cast<std::size_t>(
        uniform(rng, static_cast<int>(place), static_cast<int>(objects.size())));
    objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(place), marker);
    ++place;
  }
  for (const Record& record : objects) builder.add(SectionKind::Objects, record);
  return {builder.build()};
}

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
  std::FILE* sink = std::tmpfile();
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(lister::listScenery(path.c_str(), sink, sink, lister::DescriptionBytes::Exact),
            lister::kExitSuccess);
  std::fclose(sink);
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
  for (int seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed);
    RandomTown town = randomTown(rng);
    for (const Operation& op : kOperations) {
      SCOPED_TRACE(op.name);
      EditorHarness editor;
      editor.put("TOWN.SC1", town.file);
      if (op.key == 'P') {
        Rng cutRng(seed + 100000);
        editor.put("GROUP.CUT", randomTown(cutRng).file);
      }
      runOrFail(editor, keys(op.key, op.cutFile, false));
      expectWellFormed(editor, "TOWN.SC1");
      if (op.key == 'C' || op.key == 'T') expectWellFormed(editor, "GROUP.CUT");
    }
  }
}

TEST(Invariants, ReorderPermutesEverySection) {
  for (int seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed);
    RandomTown town = randomTown(rng);
    EditorHarness editor;
    editor.put("TOWN.SC1", town.file);
    runOrFail(editor, keys('R', false, false));
    for (const SectionLayout& layout : kSections)
      EXPECT_EQ(sorted(sectionRecords(editor.get("TOWN.SC1"), layout.kind)),
                sorted(asWrittenToDestination(sectionRecords(town.file, layout.kind), layout.kind)))
          << layout.name;
  }
}

TEST(Invariants, CopyThenPasteInPlaceRestoresEveryPosition) {
  for (int seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed);
    RandomTown town = randomTown(rng);
    EditorHarness editor;
    editor.put("TOWN.SC1", town.file);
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
  }
}

TEST(Invariants, CutThenPasteInPlaceGivesBackEveryRecord) {
  for (int seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed);
    RandomTown town = randomTown(rng);
    EditorHarness editor;
    editor.put("TOWN.SC1", town.file);
    runOrFail(editor, keys('T', true, false));
    runOrFail(editor, keys('P', true, false));
    for (const SectionLayout& layout : kSections)
      EXPECT_EQ(sorted(sectionRecords(editor.get("TOWN.SC1"), layout.kind)),
                sorted(asWrittenToDestination(sectionRecords(town.file, layout.kind), layout.kind)))
          << layout.name;
  }
}

TEST(Invariants, MoveByZeroChangesNothing) {
  for (int seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed);
    RandomTown town = randomTown(rng, false);
    for (char operation : {'M', 'A'}) {
      EditorHarness editor;
      editor.put("TOWN.SC1", town.file);
      runOrFail(editor, keys(operation, false, false));
      ByteVector moved = editor.get("TOWN.SC1");
      EXPECT_EQ(ByteVector(moved.begin(), moved.begin() + kHeaderSize + kDescriptionSize),
                ByteVector(town.file.begin(), town.file.begin() + kHeaderSize + kDescriptionSize));
      for (const SectionLayout& layout : kSections)
        EXPECT_EQ(sectionRecords(moved, layout.kind),
                  asWrittenToDestination(sectionRecords(town.file, layout.kind), layout.kind))
            << operation << " " << layout.name;
      EXPECT_EQ(moved.size(), town.file.size());
    }
  }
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
  for (int seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(seed);
    RandomTown town = randomTown(rng);
    for (char operation : {'D', 'T', 'P', 'R'}) {
      SCOPED_TRACE(std::string(1, operation));
      EditorHarness editor;
      editor.put("TOWN.SC1", town.file);
      ByteVector cut;
      if (operation == 'P') {
        Rng cutRng(seed + 100000);
        cut = randomTown(cutRng).file;
        editor.put("GROUP.CUT", cut);
      }
      runOrFail(editor, keys(operation, operation == 'T' || operation == 'P', true));
      std::map<int, MapSection> map = readMap(readText(editor.dir() / "TOWN.MAP"));
      ByteVector written = editor.get("TOWN.SC1");
      for (const SectionLayout& layout : kSections) {
        SCOPED_TRACE(layout.name);
        std::size_t markers = layout.kind == SectionKind::Objects ? objectMarkersOf(operation) : 0;
        std::size_t oldCount = sectionRecords(town.file, layout.kind).size() - markers;
        std::size_t newCount = sectionRecords(written, layout.kind).size() - markers;
        const MapSection& numbers = map[layout.number];
        expectEachOnce(numbers.oldNumbers, oldCount, "old numbers");
        if (operation == 'R')
          expectEachOnce(numbers.newNumbers, oldCount, "new numbers");
        else
          expectEachOnce(numbers.newNumbers, newCount, "new numbers");
      }
    }
  }
}

}  // namespace
}  // namespace scenery::testing
