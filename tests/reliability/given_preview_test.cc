// SCNLIST's preview of a group given as numbers against what KELDRIN's
// edit by the same numbers then takes, section by section, on random
// sceneries with SEE objects and with radio towers and windsocks among
// the objects (ordinary objects here). Seeded, so a failure names its seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/control/batch_run.h"
#include "editor/control/program_options.h"
#include "lister/inspected_scenery.h"
#include "lister/options.h"
#include "tests/support/editor_harness.h"
#include "tests/support/seed_loop.h"

namespace scenery::testing {
namespace {

// Seeds run for each operation in the table below, each with its own scenery, rectangle and key
// point.
constexpr int kSeeds = 30;
using Arguments = std::vector<std::string>;

// Coordinates run from 16400 to 16440 in steps of 0.0001, so the four printed decimals lose
// nothing: a draw of 12345 becomes 16401.2345. Two such points give a rectangle whose corners come
// in no fixed order.
std::string randomPoint(Rng& rng) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4f:%.4f", 16400.0 + uniform(rng, 0, 400000) / 10000.0,
                16400.0 + uniform(rng, 0, 400000) / 10000.0);
  return text;
}

// Reaches two units further on every side than randomPoint, so some records can lie outside
// whatever rectangle is drawn.
Location randomPosition(Rng& rng) {
  return {workingToRaw(16398.0 + uniform(rng, 0, 440000) / 10000.0),
          workingToRaw(16398.0 + uniform(rng, 0, 440000) / 10000.0)};
}

// Records of every section, no VOR (whose u every write changes).
ByteVector randomScenery(Rng& rng) {
  SceneryBuilder builder;
  for (const SectionLayout& layout : kSections) {
    // A draw of 0 leaves the section empty, so sections with nothing to take are compared too.
    for (int i = uniform(rng, 0, 6); i > 0; --i) {
      Location at = randomPosition(rng);
      switch (layout.kind) {
        case SectionKind::Navaids:
          builder.add(layout.kind, navaid(uniform(rng, 0, 1) ? kNavaidNdb : kNavaidSeeObject, at));
          break;
        case SectionKind::TimingGates:
          builder.add(layout.kind, uniform(rng, 0, 1) ? timingGate(at) : timingSeeObject(at));
          break;
        case SectionKind::Objects:
          builder.add(layout.kind,
                      object(static_cast<std::uint16_t>(uniform(rng, 0x1E, 0x30)), at));
          break;
        default:
          builder.add(layout.kind, plainRecord(layout.kind, at));
          break;
      }
    }
  }
  return builder.build();
}

// Copies the records out in file order. A record's stored length counts from its own start, so at
// + length is where its bytes end.
std::vector<ByteVector> sectionRecords(const ByteVector& file, SectionKind kind) {
  std::vector<ByteVector> records;
  for (std::size_t at : recordOffsets(file, kind)) {
    std::size_t length = getLe16(file, at + kLengthAt);
    records.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                         file.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  return records;
}

// The records of a section the edit took: those it moved (its records
// stay in their order), deleted, or wrote to the CUT file.
int taken(const std::string& operation, const EditorHarness& harness, const ByteVector& source,
          SectionKind kind) {
  std::vector<ByteVector> before = sectionRecords(source, kind);
  std::vector<ByteVector> after = sectionRecords(harness.get("TOWN.SC1"), kind);
  // Both are counted by what arrived in the CUT file; for cut, the loss from the scenery is not
  // counted here.
  if (operation == "copy" || operation == "cut")
    return static_cast<int>(sectionRecords(harness.get("GROUP.CUT"), kind).size());
  if (operation == "delete") return static_cast<int>(before.size() - after.size());
  int moved = 0;
  // Pairs records by index and counts those whose bytes differ: 5 records with the second and
  // fourth changed give 2. This needs a shift that is not zero and a write that leaves untouched
  // records as they were.
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
    moved += before[i] != after[i];
  return moved;
}

TEST(GivenPreview, TheListerPreviewsWhatTheEditTakes) {
  const struct {
    const char* operation;
    scenery::Operation previewed;
  } kCases[] = {
      {"move", scenery::Operation::Move},     {"move-all", scenery::Operation::MoveAll},
      {"delete", scenery::Operation::Delete}, {"copy", scenery::Operation::Copy},
      {"cut", scenery::Operation::Cut},
  };
  for (const auto& c : kCases) {
    forEachSeed(kSeeds, [&](Rng& rng, int) {
      ByteVector source = randomScenery(rng);
      std::string rectangle = "--rectangle=" + randomPoint(rng) + "," + randomPoint(rng);
      std::string keyPoint = "--key-point=" + randomPoint(rng);
      // One set of words serves all five cases, so the lister gets every point, while the edit
      // below gets only those its operation uses. The from and to points must stay the same as the
      // edit's, or the two sides no longer describe one move.
      std::vector<std::string> listerWords = {
          "SCNLIST", "--check", rectangle, "--from=16400:16400", "--to=16401.5:16399",
          keyPoint,  "TOWN"};
      std::vector<const char*> argv;
      // These pointers look into listerWords, which must stay unchanged until the parse is done.
      for (const std::string& word : listerWords) argv.push_back(word.c_str());
      lister::CommandLine line =
          lister::parseCommandLine(static_cast<int>(argv.size()), argv.data());
      // Must precede the dereference below; a failed ASSERT leaves this seed's lambda at once.
      ASSERT_TRUE(line.given) << line.usageError;
      lister::InspectedScenery inspected = lister::inspect("TOWN.SC1", source, &*line.given);
      const lister::OperationPreview& preview = inspected.preview(c.previewed);
      ASSERT_TRUE(preview.ready()) << preview.notReadyText();

      // KELDRIN with the points the operation needs.
      Arguments edit = {std::string("--operation=") + c.operation};
      std::string name = c.operation;
      if (name == "copy" || name == "cut") edit.insert(edit.end(), {"--cut-file=GROUP", keyPoint});
      // Only move-all goes without a rectangle.
      if (name != "move-all") edit.push_back(rectangle);
      if (name == "move" || name == "move-all")
        edit.insert(edit.end(), {"--from=16400:16400", "--to=16401.5:16399"});
      edit.push_back("TOWN");
      SCOPED_TRACE(std::string(c.operation) + ": " + ::testing::PrintToString(edit));
      keldrin::ProgramCommand command = keldrin::readProgramCommand(edit);
      ASSERT_EQ(command.action, keldrin::ProgramAction::Batch) << command.usageError;
      EditorHarness harness;
      harness.put("TOWN.SC1", source);
      keldrin::BatchOutcome outcome =
          keldrin::runWithoutScreen(harness.fileSystem(), "TOWN", command.answers);
      ASSERT_EQ(outcome.status, 0) << outcome.failure;
      // Compared per section, because equal totals could hide a record counted in the wrong one,
      // such as 2 and 3 against 3 and 2. The counts are indexed by the kind's value, not by the
      // place in kSections.
      for (const SectionLayout& layout : kSections)
        EXPECT_EQ(taken(name, harness, source, layout.kind),
                  preview.sectionCounts[static_cast<std::size_t>(layout.kind)])
            << layout.name;
    });
  }
}

}  // namespace
}  // namespace scenery::testing
