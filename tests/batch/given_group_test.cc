// The group given as numbers: an edit by coordinates on a scenery without
// markers writes, byte for byte, what the same edit writes on its twin,
// the scenery with marker records at those places, run with the markers
// dropped. Random sceneries and points, in-process; seeded, so a failure
// names its seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "editor/control/batch_run.h"
#include "editor/control/program_options.h"
#include "tests/support/editor_harness.h"
#include "tests/support/seed_loop.h"

namespace scenery::testing {
namespace {

constexpr int kSeeds = 40;
using Arguments = std::vector<std::string>;

// A working coordinate as SCNLIST prints one, mostly near the middle of
// the range, now and then at its ends.
std::string randomWorking(Rng& rng) {
  switch (uniform(rng, 0, 19)) {
    case 0:
      return "0";
    case 1:
      return "65536";
    default:
      break;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", 16300.0 + uniform(rng, 0, 4000000) / 10000.0);
  return text;
}

struct GivenPoint {
  std::string text;  // "U:V"
  Location raw;      // as the editor converts it
};

GivenPoint randomPoint(Rng& rng) {
  std::string u = randomWorking(rng);
  std::string v = randomWorking(rng);
  return {u + ":" + v, {workingToRaw(std::stod(u)), workingToRaw(std::stod(v))}};
}

// Raw positions around the points, so that about half the records fall
// in a rectangle between two of them.
Location randomPosition(Rng& rng) {
  auto raw = [&rng] { return workingToRaw(16290.0 + uniform(rng, 0, 4200000) / 10000.0); };
  return {raw(), raw()};
}

Record randomRecord(Rng& rng, SectionKind kind) {
  const SectionLayout& layout = sectionLayout(kind);
  std::uint16_t length =
      static_cast<std::uint16_t>(std::max({layout.uAt, layout.vAt, kMarkerSlotSize - 4}) + 4 +
                                 static_cast<std::size_t>(uniform(rng, 0, 8)));
  if (kind == SectionKind::TimingGates && uniform(rng, 0, 1) == 0) length = kTimingGateLength;
  Record record(length, static_cast<std::uint8_t>(uniform(rng, 0, 0x78)));
  for (std::size_t i = kRecordHeadSize; i < length; ++i)
    record.byteAt(i, static_cast<std::uint8_t>(uniform(rng, 0, 255)));
  if (kind == SectionKind::Navaids) {
    static constexpr std::uint8_t kKinds[] = {kNavaidNdb, kNavaidSeeObject, kNavaidVor,
                                              kNavaidMarkerBeacon, kNavaidIls};
    record.byteAt(kNavaidKindAt, kKinds[uniform(rng, 0, 4)]);
  }
  if (kind == SectionKind::Objects) {
    // Any kind but the four marker kinds: the scenery holds no marker.
    int objectKind = uniform(rng, 0, 56);
    if (objectKind >= 0x20) objectKind += 4;
    record.le16At(kObjectKindAt, static_cast<std::uint16_t>(objectKind));
  }
  Location at = randomPosition(rng);
  if (isCoarseOnly(kind, record.bytes()))
    record.coarseLocation(at);
  else
    record.bodyLocation(kind, at);
  return record;
}

// A scenery without markers; its twin holds the same records and, among
// its objects, `markers` in their order.
struct Twins {
  ByteVector plain;
  ByteVector marked;
};

Twins randomTwins(Rng& rng, const std::vector<Record>& markers) {
  SceneryBuilder plain;
  plain.centre(randomPosition(rng));
  SceneryBuilder marked = plain;
  for (const SectionLayout& layout : kSections) {
    if (layout.kind == SectionKind::Objects) continue;
    for (int i = uniform(rng, 0, 6); i > 0; --i) {
      Record record = randomRecord(rng, layout.kind);
      plain.add(layout.kind, record);
      marked.add(layout.kind, record);
    }
  }
  std::vector<Record> objects;
  for (int i = uniform(rng, 0, 10); i > 0; --i)
    objects.push_back(randomRecord(rng, SectionKind::Objects));
  for (const Record& record : objects) plain.add(SectionKind::Objects, record);
  std::size_t place = 0;
  for (const Record& marker : markers) {
    place = static_cast<std::size_t>(
        uniform(rng, static_cast<int>(place), static_cast<int>(objects.size())));
    objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(place), marker);
    ++place;
  }
  for (const Record& record : objects) marked.add(SectionKind::Objects, record);
  return {plain.build(), marked.build()};
}

struct Operation {
  const char* name;
  bool rectangle;
  bool move;      // --from and --to
  bool keyPoint;  // --key-point
  bool cutFile;
  bool map;
};

constexpr Operation kOperations[] = {
    {"move", true, true, false, false, false},    {"move-all", false, true, false, false, false},
    {"delete", true, false, false, false, true},  {"copy", true, false, true, true, false},
    {"cut", true, false, true, true, true},       {"paste", false, false, true, true, true},
    {"reorder", true, false, false, false, true},
};

// One edit: its options by coordinates, its options on the twin, and the
// marker records the twin holds for them.
struct TwinEdit {
  Arguments byCoordinates;
  Arguments byMarkers;
  std::vector<Record> markers;
};

TwinEdit randomEdit(Rng& rng, const Operation& op) {
  TwinEdit edit;
  Arguments common = {std::string("--operation=") + op.name};
  if (op.cutFile) common.push_back("--cut-file=GROUP");
  if (op.map && uniform(rng, 0, 1) == 1) common.push_back("--map");
  if (std::string(op.name) == "move-all" && uniform(rng, 0, 1) == 1)
    common.push_back("--move-centre");
  if (uniform(rng, 0, 2) == 0) common.push_back("--sections=roads,runways,objects");
  edit.byCoordinates = common;
  edit.byMarkers = common;
  edit.byMarkers.push_back("--drop-markers");
  if (op.rectangle) {
    GivenPoint a = randomPoint(rng);
    GivenPoint b = randomPoint(rng);
    edit.byCoordinates.push_back("--rectangle=" + a.text + "," + b.text);
    edit.markers.push_back(object(0x20, a.raw, 31));
    edit.markers.push_back(object(0x21, b.raw));
  }
  if (op.move) {
    GivenPoint from = randomPoint(rng);
    GivenPoint to = randomPoint(rng);
    edit.byCoordinates.push_back("--from=" + from.text);
    edit.byCoordinates.push_back("--to=" + to.text);
    edit.markers.push_back(object(0x22, from.raw));
    edit.markers.push_back(object(0x23, to.raw, 40));
  }
  if (op.keyPoint) {
    GivenPoint key = randomPoint(rng);
    edit.byCoordinates.push_back("--key-point=" + key.text);
    edit.markers.push_back(object(0x22, key.raw));
  }
  // The boundary markers first, then the key points, as the scan keeps them.
  std::stable_sort(edit.markers.begin(), edit.markers.end(), [](const Record& a, const Record& b) {
    return objectKind(a.bytes()) < 0x22 && objectKind(b.bytes()) >= 0x22;
  });
  edit.byCoordinates.push_back("TOWN");
  edit.byMarkers.push_back("TOWN");
  return edit;
}

// Every file but the backup, which holds the source as it was: the twin's
// has the markers.
std::map<std::string, ByteVector> outputsOf(const EditorHarness& harness) {
  std::map<std::string, ByteVector> files;
  for (const std::string& name : harness.files())
    if (name != "TOWN.BAK") files[name] = harness.get(name);
  return files;
}

keldrin::BatchOutcome runOptions(EditorHarness& harness, const Arguments& arguments) {
  keldrin::ProgramCommand command = keldrin::readProgramCommand(arguments);
  EXPECT_EQ(command.action, keldrin::ProgramAction::Batch) << command.usageError;
  return keldrin::runWithoutScreen(harness.fileSystem(), "TOWN", command.answers);
}

TEST(GivenGroup, CoordinatesWriteWhatMarkersThereWriteWithTheMarkersDropped) {
  for (const Operation& op : kOperations) {
    forEachSeed(kSeeds, [&](Rng& rng, int) {
      TwinEdit edit = randomEdit(rng, op);
      SCOPED_TRACE(std::string(op.name) + ": " + ::testing::PrintToString(edit.byCoordinates));
      Twins twins = randomTwins(rng, edit.markers);
      ByteVector cut = randomTwins(rng, {}).plain;
      EditorHarness byCoordinates;
      EditorHarness byMarkers;
      byCoordinates.put("TOWN.SC1", twins.plain);
      byMarkers.put("TOWN.SC1", twins.marked);
      if (op.cutFile) {
        byCoordinates.put("GROUP.CUT", cut);
        byMarkers.put("GROUP.CUT", cut);
      }
      keldrin::BatchOutcome given = runOptions(byCoordinates, edit.byCoordinates);
      keldrin::BatchOutcome marked = runOptions(byMarkers, edit.byMarkers);
      ASSERT_EQ(given.status, 0) << given.failure;
      ASSERT_EQ(marked.status, 0) << marked.failure;
      EXPECT_TRUE(outputsOf(byCoordinates) == outputsOf(byMarkers));
      EXPECT_EQ(byCoordinates.files(), byMarkers.files());
      EXPECT_EQ(byCoordinates.get("TOWN.BAK"), twins.plain);
    });
  }
}

// Radio towers and windsocks are ordinary objects when the group is given
// as numbers: a Delete over the whole range takes them with the rest.
TEST(GivenGroup, MarkerKindsAreOrdinaryObjects) {
  EditorHarness harness;
  harness.put("TOWN.SC1",
              SceneryBuilder()
                  .add(SectionKind::Objects,
                       {object(0x20, at(1, 1)), object(0x22, at(2, 2)), object(5, at(3, 3))})
                  .build());
  keldrin::BatchOutcome outcome =
      runOptions(harness, {"--operation=delete", "--rectangle=0:0,65536:65536", "TOWN"});
  ASSERT_EQ(outcome.status, 0) << outcome.failure;
  EXPECT_TRUE(recordOffsets(harness.get("TOWN.SC1"), SectionKind::Objects).empty());
}

}  // namespace
}  // namespace scenery::testing
