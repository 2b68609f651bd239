// Numbered backups: every edit keeps the backup it replaces as
// NAME.~N~.BAK, NAME.BAK stays the version before the last edit, and a
// failure on the way leaves every file as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editor/control/batch_run.h"
#include "editor/control/program_options.h"
#include "editor/control/undo.h"
#include "tests/support/editor_harness.h"

namespace scenery::testing {
namespace {

using Files = std::map<std::string, ByteVector>;

// Holds names and contents together, so comparing two snapshots shows a changed file as well as a
// missing or a left-over one.
Files filesOf(const EditorHarness& harness) {
  Files files;
  for (const std::string& name : harness.files()) files[name] = harness.get(name);
  return files;
}

// A Move All by one unit: each edit writes a new version.
keldrin::BatchOutcome shift(EditorHarness& harness, const char* backupDefault = nullptr,
                            const std::string& backupOption = "--backup=numbered") {
  std::vector<std::string> arguments = {"--operation=move-all", "--from=0:0", "--to=1:0", "TOWN"};
  // An empty backupOption leaves the option out altogether, so that backupDefault alone decides.
  if (!backupOption.empty()) arguments.insert(arguments.begin(), backupOption);
  keldrin::ProgramCommand command = keldrin::readProgramCommand(arguments, backupDefault);
  EXPECT_EQ(command.action, keldrin::ProgramAction::Batch) << command.usageError;
  return keldrin::runWithoutScreen(harness.fileSystem(), "TOWN", command.answers);
}

// Builds the same bytes at each call, so a test can compare a file with a new town() instead of
// keeping the first one.
ByteVector town() {
  return SceneryBuilder()
      .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(2, 3)))
      .add(SectionKind::Objects, object(5, at(4, 5)))
      .build();
}

// With v0 as the first scenery, edit 1 leaves v0 in TOWN.BAK. Edit 2 moves v0 to ~1~ and puts v1
// in TOWN.BAK; edit 3 moves v1 to ~2~ and puts v2 there, while TOWN.SC1 holds v3.
TEST(NumberedBackup, EveryEditKeepsTheBackupItReplaces) {
  EditorHarness harness;
  harness.put("TOWN.SC1", town());
  std::vector<ByteVector> versions = {harness.get("TOWN.SC1")};
  for (int edit = 0; edit < 3; ++edit) {
    ASSERT_EQ(shift(harness).status, 0);
    versions.push_back(harness.get("TOWN.SC1"));
  }
  // Three edits give only two numbered files, as the first edit finds no backup to keep. The names
  // come in byte order, where '~' sorts after the letters.
  EXPECT_EQ(harness.files(),
            (std::vector<std::string>{"TOWN.BAK", "TOWN.SC1", "TOWN.~1~.BAK", "TOWN.~2~.BAK"}));
  EXPECT_EQ(harness.get("TOWN.~1~.BAK"), versions[0]);
  EXPECT_EQ(harness.get("TOWN.~2~.BAK"), versions[1]);
  EXPECT_EQ(harness.get("TOWN.BAK"), versions[2]);

  keldrin::UndoOutcome undone = keldrin::undoLastEdit(harness.fileSystem(), "TOWN");
  EXPECT_EQ(undone.status, 0) << undone.message;
  // Undo exchanges the scenery and its backup, v3 and v2, and leaves the numbered files alone.
  EXPECT_EQ(harness.get("TOWN.SC1"), versions[2]);
  EXPECT_EQ(harness.get("TOWN.BAK"), versions[3]);
  EXPECT_EQ(harness.get("TOWN.~2~.BAK"), versions[1]);

  // The environment's default; the option wins over it.
  ASSERT_EQ(shift(harness, "simple", "").status, 0);
  // A simple backup overwrites TOWN.BAK and keeps nothing, so the number 3 is still free for the
  // next numbered edit.
  EXPECT_FALSE(harness.exists("TOWN.~3~.BAK"));
  ASSERT_EQ(shift(harness, "numbered", "").status, 0);
  EXPECT_TRUE(harness.exists("TOWN.~3~.BAK"));
  ASSERT_EQ(shift(harness, "numbered", "--backup=simple").status, 0);
  EXPECT_FALSE(harness.exists("TOWN.~4~.BAK"));
}

// The number follows the highest present, past any gap; where the file
// system makes no links, a copy does.
TEST(NumberedBackup, TakesOneMoreThanTheHighest) {
  for (bool links : {true, false}) {
    SCOPED_TRACE(links ? "linked" : "copied");
    EditorHarness harness;
    harness.put("TOWN.SC1", town());
    harness.put("TOWN.BAK", {3, 4});
    harness.put("TOWN.~7~.BAK", {1});
    // Not a number between the tildes, so it must not count: read as 12 it would make the next
    // backup ~13~ instead of ~8~.
    harness.put("TOWN.~12x~.BAK", {2});
    // EXDEV stands for a file system that cannot link, and the edit goes on with a copy. The same
    // call failing with EIO, in the next test, ends the edit.
    if (!links) harness.fileSystem().add(Fault::failing(FileCall::Link, "TOWN.BAK", 0, EXDEV));
    ASSERT_EQ(shift(harness).status, 0);
    EXPECT_EQ(harness.get("TOWN.~8~.BAK"), (ByteVector{3, 4}));
    EXPECT_EQ(harness.get("TOWN.BAK"), town());
  }
}

TEST(NumberedBackup, AFailureLeavesEveryFileAsItWas) {
  const struct {
    const char* name;
    Fault fault;
  } kCases[] = {
      {"the link", Fault::failing(FileCall::Link, "TOWN.BAK", 0, EIO)},
      {"the rename to the numbered name", Fault::failing(FileCall::Rename, "TOWN.~2~.BAK", 0, EIO)},
      {"the commit's first step", Fault::failing(FileCall::Link, "TOWN.SC1", 0, EIO)},
      {"the scenery's rename", Fault::failing(FileCall::Rename, "TOWN.SC1", 0, EIO)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness harness;
    harness.put("TOWN.SC1", town());
    // Two edits first, so that TOWN.BAK and ~1~ exist and the third edit has a backup to keep as
    // ~2~, the name one of the faults waits for.
    ASSERT_EQ(shift(harness).status, 0);
    ASSERT_EQ(shift(harness).status, 0);
    const Files before = filesOf(harness);
    // Added only after the two good edits and the snapshot, so that the fault strikes the third
    // edit.
    harness.fileSystem().add(c.fault);
    keldrin::BatchOutcome outcome = shift(harness);
    EXPECT_EQ(outcome.status, 1);
    // If ~2~ was already made when the fault struck, it has to be gone again, and TOWN.BAK must
    // hold its former bytes.
    EXPECT_TRUE(filesOf(harness) == before) << outcome.failure;
  }
}

}  // namespace
}  // namespace scenery::testing
