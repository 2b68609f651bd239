#include "editor/control/working_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/control/control_fixture.h"
#include "tests/support/editor_harness.h"

namespace scenery::testing {
namespace {

using Files = std::vector<std::string>;

TEST(WorkingFileNames, DeriveEveryNameFromTheSceneryName) {
  static const struct {
    const char* given;
    const char* scenery;
    const char* base;
  } kCases[] = {
      {"TOWN", "TOWN.SC1", "TOWN"},
      {"TOWN.DAT", "TOWN.DAT", "TOWN"},
      {"A.B.SC1", "A.B.SC1", "A.B"},
      // Only the last component's '.' counts.
      {"../DIR.X/TOWN", "../DIR.X/TOWN.SC1", "../DIR.X/TOWN"},
      {"DIR.X/TOWN.SC1", "DIR.X/TOWN.SC1", "DIR.X/TOWN"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.given);
    keldrin::FileNames names = keldrin::deriveFileNames(c.given);
    std::string base = c.base;
    EXPECT_EQ(names.scenery, c.scenery);
    EXPECT_EQ(names.base, base);
    EXPECT_EQ(names.backup, base + ".BAK");
    EXPECT_EQ(names.map, base + ".MAP");
  }
}

TEST(WorkingFiles, MoveOfAnyExtensionKeepsTheOldFileAsBak) {
  static const struct {
    const char* name;
    bool staleBackup;
  } kCases[] = {{"no backup yet", false}, {"old backup replaced", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    ByteVector before = markedTown();
    editor.put("TOWN.DAT", before);
    if (c.staleBackup) editor.put("TOWN.BAK", {1, 2, 3});
    EditorOutcome outcome = editor.run({"TOWN.DAT"}, "MY\r");
    ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    EXPECT_EQ(editor.get("TOWN.BAK"), before);
    EXPECT_NE(editor.get("TOWN.DAT"), before);
    EXPECT_EQ(editor.files(), (Files{"TOWN.BAK", "TOWN.DAT"}));
  }
}

Files filesIn(const std::filesystem::path& folder) {
  Files names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A Reorder replaces the file named, wherever it lies, and leaves nothing
// else behind: its temporary cut file has no name.
TEST(WorkingFiles, ReorderReplacesTheFileNamed) {
  static const struct {
    const char* folder;
    Files here;
  } kCases[] = {{"", {"TOWN.BAK", "TOWN.DAT"}}, {"SUB/", {"SUB"}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.folder);
    EditorHarness editor;
    std::string folder = c.folder;
    if (!folder.empty()) std::filesystem::create_directory(editor.dir() / folder);
    ByteVector before = markedTown();
    editor.put(folder + "TOWN.DAT", before);
    EditorOutcome outcome = editor.run({folder + "TOWN.DAT"}, "RY\rN");
    ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    EXPECT_NE(editor.get(folder + "TOWN.DAT"), before);
    EXPECT_EQ(editor.get(folder + "TOWN.BAK"), before);
    EXPECT_EQ(filesIn(editor.dir() / folder), (Files{"TOWN.BAK", "TOWN.DAT"}));
    EXPECT_EQ(editor.files(), c.here);
  }
}

// Files of the names the working files once had are never read or touched.
TEST(WorkingFiles, ReorderPutsTheGroupFirstAndLeavesOldWorkingNamesAlone) {
  auto town = [](std::initializer_list<Record> objects) {
    return SceneryBuilder().add(SectionKind::Objects, objects).build();
  };
  Record first = object(0x20, at(100, 100));
  Record second = object(0x21, at(200, 200));
  Record outside = object(6, at(300, 300));
  Record inside = object(4, at(130, 130));
  EditorHarness editor;
  ByteVector before = town({first, outside, inside, second});
  editor.put("TOWN.SC1", before);
  for (const char* name : {"TOWN.###", "TOWN.$$$", "KELDRIN.$$$"}) editor.put(name, markedTown());
  EditorOutcome outcome = editor.run({"TOWN"}, "RY\rN");
  ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
  EXPECT_EQ(editor.get("TOWN.SC1"), town({inside, first, outside, second}));
  EXPECT_EQ(editor.get("TOWN.BAK"), before);
  for (const char* name : {"TOWN.###", "TOWN.$$$", "KELDRIN.$$$"}) {
    EXPECT_EQ(editor.get(name), markedTown()) << name;
  }
  EXPECT_EQ(editor.files(), (Files{"KELDRIN.$$$", "TOWN.###", "TOWN.$$$", "TOWN.BAK", "TOWN.SC1"}));
}

// A backup that cannot be replaced stops the commit before the scenery
// file is touched: the old backup stays, and nothing of the run is left.
TEST(WorkingFiles, BlockedBackupChangesNothing) {
  EditorHarness editor;
  ByteVector before = markedTown();
  editor.put("TOWN.SC1", before);
  std::filesystem::create_directory(editor.dir() / "TOWN.BAK");
  editor.put("TOWN.BAK/KEEP", {1});
  EditorOutcome outcome = editor.run({"TOWN"}, "MY\r");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.messageLine, failureLine("Unable to keep the backup TOWN.BAK : "));
  EXPECT_EQ(outcome.errorOutput, std::string(std::strerror(EISDIR)) + "\n");
  EXPECT_EQ(editor.get("TOWN.SC1"), before);
  EXPECT_EQ(editor.get("TOWN.BAK/KEEP"), ByteVector{1});
  EXPECT_EQ(editor.files(), (Files{"TOWN.BAK", "TOWN.SC1"}));
}

// A failed open ends the run at once and leaves nothing.
TEST(WorkingFiles, FailedOpenEndsTheRunAndLeavesNothing) {
  static const struct {
    const char* name;
    bool source;
    const char* message;
    int error;
  } kCases[] = {
      {"missing source", false, "Unable to open source file TOWN.SC1 : ", ENOENT},
      {"destination not allowed", true, "Unable to open destination file TOWN.SC1 : ", EACCES},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    if (c.source) editor.put("TOWN.SC1", markedTown());
    editor.fileSystem().add(Fault::failing(FileCall::CreateUnnamed, "TOWN.SC1", 0, EACCES));
    Files present = editor.files();
    EditorOutcome outcome = editor.run({"TOWN"}, "MY\r");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.messageLine, failureLine(c.message));
    EXPECT_EQ(outcome.errorOutput, std::string(std::strerror(c.error)) + "\n");
    EXPECT_EQ(editor.files(), present);
  }
}

// A run that would write, truncate, rename onto or delete the scenery file
// through one of its working files stops before anything is written.
TEST(WorkingFiles, RefusesAWorkingFileThatIsTheSceneryFile) {
  enum class Link { None, Hard, Symbolic };
  static const struct {
    const char* name;
    const char* scenery;
    const char* link;  // made to lead to the scenery file
    Link kind;
    const char* keys;
    const char* message;
  } kCases[] = {
      {"backup", "TOWN.BAK", "", Link::None, "MY\r",
       "Unable to use TOWN.BAK : it is the same file as TOWN.BAK"},
      {"backup linked", "TOWN.SC1", "TOWN.BAK", Link::Symbolic, "MY\r",
       "Unable to use TOWN.BAK : it is the same file as TOWN.SC1"},
      {"CUT file", "GROUP.CUT", "", Link::None, "CGROUP\rY\r",
       "Unable to use GROUP.CUT : it is the same file as GROUP.CUT"},
      {"CUT file linked", "TOWN.SC1", "LINK.CUT", Link::Hard, "TLINK\rY\r",
       "Unable to use LINK.CUT : it is the same file as TOWN.SC1"},
      {"MAP file", "TOWN.MAP", "", Link::None, "DY\rY",
       "Unable to use TOWN.MAP : it is the same file as TOWN.MAP"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    ByteVector before = markedTown();
    editor.put(c.scenery, before);
    if (c.kind == Link::Hard)
      std::filesystem::create_hard_link(editor.dir() / c.scenery, editor.dir() / c.link);
    if (c.kind == Link::Symbolic) std::filesystem::create_symlink(c.scenery, editor.dir() / c.link);
    Files present = editor.files();
    EditorOutcome outcome = editor.run({c.scenery}, c.keys);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.messageLine, failureLine(c.message));
    EXPECT_EQ(editor.get(c.scenery), before);
    EXPECT_EQ(editor.files(), present);
  }
}

// A backup that is a second name of the scenery, as a run killed between
// its backup and its last rename leaves it, is told once and replaced by
// the new backup: the edit is made as on any other scenery.
TEST(WorkingFiles, ABackupThatIsTheSceneryItselfIsMadeAnew) {
  for (const char* keys : {"MY\r", "TGROUP\rY\rY"}) {
    SCOPED_TRACE(keys);
    EditorHarness expected;
    expected.put("TOWN.SC1", markedTown());
    ASSERT_EQ(expected.run({"TOWN"}, keys).status, 0);
    EditorHarness editor;
    editor.put("TOWN.SC1", markedTown());
    std::filesystem::create_hard_link(editor.dir() / "TOWN.SC1", editor.dir() / "TOWN.BAK");
    EditorOutcome outcome = editor.run({"TOWN"}, keys);
    EXPECT_EQ(outcome.status, 0) << outcome.screen;
    EXPECT_EQ(outcome.warning, "an earlier run was interrupted; TOWN.SC1 is whole");
    EXPECT_EQ(editor.files(), expected.files());
    for (const std::string& name : expected.files())
      EXPECT_EQ(editor.get(name), expected.get(name));
  }
}

// An undo without a one-step exchange, killed before its last rename,
// leaves the backup held as .undo.TOWN.BAK: after holding it (the held
// file a second name of the backup) or after giving the scenery's file the
// backup's name (the held file then its only copy). The edit puts it back
// first, says so, and is made as on the files before the undo; where it
// cannot be put back, the run changes nothing.
TEST(WorkingFiles, ABackupHeldByAKilledUndoIsPutBackFirst) {
  const ByteVector older = SceneryBuilder().description("before").build();
  EditorHarness expected;
  expected.put("TOWN.SC1", markedTown());
  expected.put("TOWN.BAK", older);
  ASSERT_EQ(expected.run({"TOWN"}, "MY\r").status, 0);
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    bool killedAfterHolding;
    bool renameRefused;
  } kCases[] = {{"killed after holding", true, false},
                {"killed after the backup step", false, false},
                {"held file cannot be put back", false, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    editor.put("TOWN.SC1", markedTown());
    if (c.killedAfterHolding) {
      editor.put("TOWN.BAK", older);
      fs::create_hard_link(editor.dir() / "TOWN.BAK", editor.dir() / ".undo.TOWN.BAK");
    } else {
      editor.put(".undo.TOWN.BAK", older);
      fs::create_hard_link(editor.dir() / "TOWN.SC1", editor.dir() / "TOWN.BAK");
    }
    if (c.renameRefused)
      editor.fileSystem().add(Fault::failing(FileCall::Rename, ".undo.", 0, EACCES));
    const Files before = editor.files();
    EditorOutcome outcome = editor.run({"TOWN"}, "MY\r");
    if (c.renameRefused) {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.messageLine,
                failureLine("Unable to put back .undo.TOWN.BAK as TOWN.BAK : "));
      EXPECT_EQ(editor.files(), before);
      EXPECT_EQ(editor.get(".undo.TOWN.BAK"), older);
      continue;
    }
    EXPECT_EQ(outcome.status, 0) << outcome.screen;
    EXPECT_EQ(outcome.warning, "an earlier run was interrupted; TOWN.SC1 is whole");
    EXPECT_EQ(editor.files(), expected.files());
    for (const std::string& name : expected.files())
      EXPECT_EQ(editor.get(name), expected.get(name));
  }
}

// Two outputs of a run that are one file would replace each other, and a
// file written in the run must not be the backup, which the commit replaces.
// A symbolic link counts even when the file it leads to does not exist yet.
TEST(WorkingFiles, RefusesTwoOutputsThatAreOneFile) {
  static const struct {
    const char* name;
    const char* link;
    const char* target;
    bool targetExists;
    const char* keys;
    const char* message;
  } kCases[] = {
      {"MAP file and CUT file", "TOWN.MAP", "NEW.CUT", false, "TNEW\rY\rY",
       "Unable to use TOWN.MAP : it is the same file as NEW.CUT"},
      {"CUT file and old backup", "NEW.CUT", "TOWN.BAK", true, "CNEW\rY\r",
       "Unable to use NEW.CUT : it is the same file as TOWN.BAK"},
      {"CUT file and backup", "NEW.CUT", "TOWN.BAK", false, "TNEW\rY\rN",
       "Unable to use NEW.CUT : it is the same file as TOWN.BAK"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    ByteVector before = markedTown();
    editor.put("TOWN.SC1", before);
    if (c.targetExists) editor.put(c.target, {7, 7});
    std::filesystem::create_symlink(c.target, editor.dir() / c.link);
    Files present = editor.files();
    EditorOutcome outcome = editor.run({"TOWN"}, c.keys);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.messageLine, failureLine(c.message));
    EXPECT_EQ(editor.get("TOWN.SC1"), before);
    if (c.targetExists) {
      EXPECT_EQ(editor.get(c.target), (ByteVector{7, 7}));
    }
    EXPECT_EQ(editor.files(), present);
  }
}

}  // namespace
}  // namespace scenery::testing
