// The commit of a whole editor run through the fault file system: a
// failure of its last rename, and the run killed at each of its steps.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/control/batch_run.h"
#include "editor/control/program_options.h"
#include "files/posix_file_system.h"
#include "tests/control/control_fixture.h"
#include "tests/reliability/town.h"
#include "tests/support/editor_harness.h"
#include "tests/support/scoped_umask.h"

namespace scenery::testing {
namespace {

using Contents = std::map<std::string, ByteVector>;

const ByteVector kOlderBackup = {'o', 'l', 'd', 'e', 'r'};

// A Cut with a MAP file over a town with an older backup and an older CUT
// file of the same name.
void prepare(EditorHarness& editor) {
  for (const std::string& name : editor.files()) std::filesystem::remove_all(editor.dir() / name);
  editor.put("TOWN.SC1", markedTown());
  editor.put("TOWN.BAK", kOlderBackup);
  editor.put("GROUP.CUT", groupCut());
}

constexpr const char* kCutKeys = "TGROUP\nY\rY";

// The files of the directory by name; hidden temporaries apart.
Contents contentsOf(const EditorHarness& editor, bool withHidden = false) {
  Contents contents;
  for (const std::string& name : editor.files())
    if (withHidden || !name.starts_with('.')) contents[name] = editor.get(name);
  return contents;
}

Contents before() {
  return {{"GROUP.CUT", groupCut()}, {"TOWN.BAK", kOlderBackup}, {"TOWN.SC1", markedTown()}};
}

// What the run makes when nothing fails.
Contents finished() {
  EditorHarness editor;
  prepare(editor);
  EXPECT_EQ(editor.run({"TOWN"}, kCutKeys).status, 0);
  return contentsOf(editor, true);
}

// How many calls of `call` on names holding `name` a finished run makes
// before the last of them.
std::size_t lastOf(FileCall call, const std::string& name) {
  EditorHarness probe;
  prepare(probe);
  EXPECT_EQ(probe.run({"TOWN"}, kCutKeys).status, 0);
  return probe.fileSystem().count(call, name) - 1;
}

// A step of the commit failing. Before the scenery's rename, the run fails
// with every file as it was, the older backup too; once the scenery is
// replaced the edit is made, and a folder not synced is a warning after
// "All done", on the screen and without it.
TEST(EditorCommit, AFailedStepIsToldAsWhatIsOnDisk) {
  const std::string kAllDone = "All done" + std::string(72, ' ');
  const std::string notSynced =
      "TOWN.SC1 replaced, TOWN.BAK holds the old file, but the folder could not be synced: " +
      std::string(std::strerror(EIO));
  const struct {
    const char* name;
    Fault fault;
    int status;
    std::string messageLine;
    std::string errorOutput;
    std::string warning;
  } kCases[] = {
      {"the scenery's rename",
       Fault::failing(FileCall::Rename, "TOWN.SC1", lastOf(FileCall::Rename, "TOWN.SC1"), EBUSY), 1,
       failureLine("Unable to replace TOWN.SC1, left unchanged : "),
       std::string(std::strerror(EBUSY)) + "\n", ""},
      {"the folder's sync", Fault::failing(FileCall::Sync, "", lastOf(FileCall::Sync, ""), EIO), 0,
       kAllDone, "", notSynced},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    prepare(editor);
    editor.fileSystem().add(c.fault);
    EditorOutcome outcome = editor.run({"TOWN"}, kCutKeys);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.messageLine, c.messageLine);
    EXPECT_EQ(outcome.errorOutput, c.errorOutput);
    EXPECT_EQ(outcome.warning, c.warning);
    EXPECT_EQ(contentsOf(editor), c.status == 0 ? finished() : before());
    EXPECT_EQ(contentsOf(editor, true), contentsOf(editor));
    if (c.status != 0) continue;

    // Without the screen: the summary as after any edit, and the warning.
    EditorHarness batch;
    prepare(batch);
    batch.fileSystem().add(c.fault);
    keldrin::ProgramCommand command = keldrin::readProgramCommand(
        {"--operation=cut", "--cut-file=GROUP", "--keep-markers", "--map", "TOWN"});
    keldrin::BatchOutcome batchOutcome =
        keldrin::runWithoutScreen(batch.fileSystem(), "TOWN", command.answers);
    EXPECT_EQ(batchOutcome.status, 0);
    EXPECT_NE(batchOutcome.summary.find("Objects: "), std::string::npos);
    EXPECT_EQ(batchOutcome.warning, c.warning);
    EXPECT_EQ(contentsOf(batch, true), contentsOf(editor, true));
  }
}

// Should the undoing of a failed commit fail too, the message names the
// file not put back and where the old one is kept.
TEST(EditorCommit, AFailedUndoingIsNamed) {
  EditorHarness editor;
  prepare(editor);
  editor.fileSystem().add(
      Fault::failing(FileCall::Rename, "TOWN.SC1", lastOf(FileCall::Rename, "TOWN.SC1"), EBUSY));
  // The CUT file's second rename: the one putting the old file back.
  editor.fileSystem().add(Fault::failing(FileCall::Rename, "GROUP.CUT", 1, EIO));
  EditorOutcome outcome = editor.run({"TOWN"}, kCutKeys);
  EXPECT_EQ(outcome.status, 1);
  const std::string start =
      " Unable to replace TOWN.SC1, left unchanged, but could not put back GROUP.CUT (kept as ";
  // The message goes on in the row below the message line.
  std::string shown = outcome.screen;
  std::erase(shown, '\n');
  std::size_t at = shown.find(start);
  ASSERT_NE(at, std::string::npos) << outcome.screen;
  std::string rest = shown.substr(at + start.size());
  std::string kept = rest.substr(0, rest.find(')'));
  EXPECT_EQ(editor.get(kept), groupCut());
  EXPECT_EQ(editor.get("TOWN.SC1"), markedTown());
  EXPECT_EQ(editor.get("TOWN.BAK"), kOlderBackup);
  EXPECT_FALSE(editor.exists("TOWN.MAP"));
}

// Killed by the fault file system at each call from the first sync of an
// output on: the scenery's name always leads to the whole old or new file,
// every other name to a whole file, old or new.
TEST(EditorCommit, AKillAtEachStepLeavesWholeFiles) {
  const Contents done = finished();
  std::size_t firstSync = 0;
  std::size_t calls = 0;
  {
    EditorHarness probe;
    prepare(probe);
    ASSERT_EQ(probe.run({"TOWN"}, kCutKeys).status, 0);
    const auto& log = probe.fileSystem().log();
    calls = log.size();
    while (firstSync < calls && log[firstSync].call != FileCall::Sync) ++firstSync;
  }
  ASSERT_LT(firstSync, calls);
  EditorHarness editor;
  for (std::size_t call = firstSync; call <= calls; ++call) {
    SCOPED_TRACE("killed at call " + std::to_string(call));
    prepare(editor);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      editor.fileSystem().add(Fault::killing(std::nullopt, "", call));
      ::_exit(editor.run({"TOWN"}, kCutKeys).status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    Contents now = contentsOf(editor);
    const Contents old = before();
    for (const auto& [name, bytes] : now) {
      SCOPED_TRACE(name);
      bool whole = (old.count(name) && bytes == old.at(name)) ||
                   (done.count(name) && bytes == done.at(name));
      EXPECT_TRUE(whole);
    }
    ASSERT_EQ(now.count("TOWN.SC1"), 1u);
    if (now.at("TOWN.SC1") != markedTown()) {
      EXPECT_EQ(now.at("TOWN.BAK"), markedTown());
    }
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(contentsOf(editor, true), done);
    } else {
      EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }
  }
}

// The old CUT file whose second name the file system refuses is kept as a
// synced copy, so a later failure still puts it back; where not even a
// copy can be made, nothing is replaced and the message says why.
TEST(EditorCommit, AnOldCutFileIsReplacedOnlyWhenItCanBePutBack) {
  static const struct {
    const char* name;
    int linkError;
    bool copyFails;
    const char* message;
    int error;
  } kCases[] = {
      {"protected links, backup fails", EPERM, false,
       "Unable to keep the backup TOWN.BAK : ", EACCES},
      {"too many links, backup fails", EMLINK, false,
       "Unable to keep the backup TOWN.BAK : ", EACCES},
      {"no copy either", EPERM, true, "Unable to replace GROUP.CUT : ", ENOSPC},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    prepare(editor);
    Fault refused = Fault::failing(FileCall::Link, "GROUP.CUT", 0, c.linkError);
    refused.onward = true;
    editor.fileSystem().add(refused);
    if (c.copyFails) {
      // The copy's create: the second one of such a name where the CUT
      // file itself is written under a temporary name.
      std::size_t copy = files::kPosixFallbacksOnly ? 1 : 0;
      Fault full = Fault::failing(FileCall::CreateExclusive, ".GROUP.CUT.", copy, ENOSPC);
      full.onward = true;
      editor.fileSystem().add(full);
    } else {
      editor.fileSystem().add(Fault::failing(FileCall::Rename, "TOWN.BAK", 0, EACCES));
    }
    EditorOutcome outcome = editor.run({"TOWN"}, kCutKeys);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.messageLine, failureLine(c.message));
    EXPECT_EQ(outcome.errorOutput, std::string(std::strerror(c.error)) + "\n");
    EXPECT_EQ(contentsOf(editor, true), before());
  }
}

// Every output of every operation is private to its owner from the moment
// it exists, also under a umask that lets everyone read new files, and is
// given its final mode only when complete.
TEST(EditorCommit, EveryOutputIsCreatedReadableByItsOwnerOnly) {
  ScopedUmask mask(0);
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    EditorHarness editor;
    editor.put("TOWN.SC1", town());
    if (op.key == 'P') editor.put("GROUP.CUT", cutFile());
    ASSERT_EQ(editor.run({"TOWN"}, keysFor(op, true)).status, 0);
    std::size_t created = 0;
    for (const auto& call : editor.fileSystem().log()) {
      if (call.error != 0 ||
          (call.call != FileCall::CreateUnnamed && call.call != FileCall::CreateExclusive))
        continue;
      ++created;
      EXPECT_EQ(call.mode, 0600u) << call.name;
    }
    EXPECT_GE(created, 1u + (op.cutFile && op.key != 'P') + op.asksMap);
  }
}

// The folder a run is given, pub, and the one a swap leads to, V, each
// with a scenery, an older backup and a CUT file.
void prepareTwoFolders(EditorHarness& editor) {
  for (const std::string folder : {"pub", "V"}) {
    std::filesystem::create_directory(editor.dir() / folder);
    editor.put(folder + "/TOWN.SC1", markedTown());
    editor.put(folder + "/TOWN.BAK", kOlderBackup);
    editor.put(folder + "/GROUP.CUT", groupCut());
  }
}

// The scenery's folder swapped for a symbolic link to another folder just
// before each call from the first sync of an output on, as a hostile user
// of a shared parent folder could: the run works on in the folder it
// opened, wherever that now is, or fails with that folder as it was; the
// other folder is never touched, and no temporary is left anywhere.
TEST(EditorCommit, AFolderSwappedAtEachStepLeadsTheRunNowhereElse) {
  const std::string keys = "Tpub/GROUP\nY\rY";
  auto contentsIn = [](const EditorHarness& editor, const std::string& folder) {
    Contents contents;
    for (const auto& entry : std::filesystem::directory_iterator(editor.dir() / folder))
      contents[entry.path().filename()] = readFile(entry.path());
    return contents;
  };
  std::size_t firstSync = 0;
  std::size_t calls = 0;
  Contents done;
  {
    EditorHarness probe;
    prepareTwoFolders(probe);
    ASSERT_EQ(probe.run({"pub/TOWN"}, keys).status, 0);
    done = contentsIn(probe, "pub");
    const auto& log = probe.fileSystem().log();
    calls = log.size();
    while (firstSync < calls && log[firstSync].call != FileCall::Sync) ++firstSync;
  }
  ASSERT_LT(firstSync, calls);
  for (std::size_t call = firstSync; call <= calls; ++call) {
    SCOPED_TRACE("swapped before call " + std::to_string(call));
    EditorHarness editor;
    prepareTwoFolders(editor);
    const Contents old = contentsIn(editor, "pub");
    editor.fileSystem().add(Fault::before(std::nullopt, "", call, [&] {
      std::filesystem::rename(editor.dir() / "pub", editor.dir() / "pub.moved");
      std::filesystem::create_directory_symlink(editor.dir() / "V", editor.dir() / "pub");
    }));
    EditorOutcome outcome = editor.run({"pub/TOWN"}, keys);
    EXPECT_EQ(contentsIn(editor, "V"), old);
    if (!std::filesystem::exists(editor.dir() / "pub.moved")) {
      EXPECT_EQ(outcome.status, 0);  // the swap came after the last call
      continue;
    }
    if (outcome.status == 0) {
      EXPECT_EQ(contentsIn(editor, "pub.moved"), done);
    } else {
      EXPECT_EQ(contentsIn(editor, "pub.moved"), old) << outcome.messageLine;
    }
  }
}

// The scenery's own name swapped for a symbolic link to a file in another
// folder (its file moved aside) just before each call from the first sync
// on: the link is never written through nor kept as the backup. A run that
// ends well has made its backup of the file it read and replaced the link
// by the new file; one that fails has left the backup as it was; neither
// leaves a temporary.
TEST(EditorCommit, ASceneryNameSwappedAtEachStepIsNeverFollowed) {
  namespace fs = std::filesystem;
  const std::string keys = "Tpub/GROUP\nY\rY";
  std::size_t firstSync = 0;
  std::size_t calls = 0;
  ByteVector edited;
  {
    EditorHarness probe;
    prepareTwoFolders(probe);
    ASSERT_EQ(probe.run({"pub/TOWN"}, keys).status, 0);
    edited = probe.get("pub/TOWN.SC1");
    const auto& log = probe.fileSystem().log();
    calls = log.size();
    while (firstSync < calls && log[firstSync].call != FileCall::Sync) ++firstSync;
  }
  for (std::size_t call = firstSync; call <= calls; ++call) {
    SCOPED_TRACE("swapped before call " + std::to_string(call));
    EditorHarness editor;
    prepareTwoFolders(editor);
    const fs::path pub = editor.dir() / "pub";
    editor.fileSystem().add(Fault::before(std::nullopt, "", call, [&] {
      std::filesystem::rename(pub / "TOWN.SC1", pub / "MOVED.SC1");
      std::filesystem::create_symlink(editor.dir() / "V" / "TOWN.SC1", pub / "TOWN.SC1");
    }));
    EditorOutcome outcome = editor.run({"pub/TOWN"}, keys);
    EXPECT_EQ(editor.get("V/TOWN.SC1"), markedTown());
    EXPECT_EQ(editor.get("V/TOWN.BAK"), kOlderBackup);
    EXPECT_FALSE(fs::is_symlink(pub / "TOWN.BAK"));
    for (const auto& entry : fs::directory_iterator(pub))
      EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
    const bool swapped = fs::exists(pub / "MOVED.SC1");
    // Swapped after the last rename, the moved file is the new one.
    if (outcome.status == 0 && swapped && editor.get("pub/MOVED.SC1") == edited) {
      EXPECT_EQ(editor.get("pub/TOWN.BAK"), markedTown());
    } else if (outcome.status == 0 && swapped) {
      EXPECT_EQ(editor.get("pub/TOWN.BAK"), markedTown());
      EXPECT_EQ(editor.get("pub/TOWN.SC1"), edited);
      EXPECT_FALSE(fs::is_symlink(pub / "TOWN.SC1"));
    } else if (outcome.status != 0) {
      EXPECT_EQ(editor.get("pub/TOWN.BAK"), kOlderBackup) << outcome.messageLine;
    }
  }
}

// What the real run refuses at once, before it writes anything, its dry
// run refuses too, with the same message: folders it could not write in,
// a CUT file it could not create, a working file that is the scenery.
TEST(DryRun, RefusesWhatTheRealRunRefusesAtOnce) {
  namespace fs = std::filesystem;
  static const struct {
    const char* name;
    void (*setup)(const EditorHarness&);
    std::vector<std::string> arguments;
    bool byPermissions;  // a refusal that root's permissions override
  } kCases[] = {
      {"scenery folder not writable",
       [](const EditorHarness& e) { fs::permissions(e.dir() / "sub", fs::perms(0555)); },
       {"--operation=delete", "--keep-markers", "sub/TOWN"},
       true},
      {"CUT file in a missing folder",
       [](const EditorHarness&) {},
       {"--operation=cut", "--cut-file=none/GROUP", "--keep-markers", "sub/TOWN"},
       false},
      {"CUT file in a folder not writable",
       [](const EditorHarness& e) {
         fs::create_directory(e.dir() / "locked");
         fs::permissions(e.dir() / "locked", fs::perms(0555));
       },
       {"--operation=cut", "--cut-file=locked/GROUP", "--keep-markers", "sub/TOWN"},
       true},
      {"CUT file a folder",
       [](const EditorHarness& e) { fs::create_directory(e.dir() / "GROUP.CUT"); },
       {"--operation=cut", "--cut-file=GROUP", "--keep-markers", "sub/TOWN"},
       false},
      {"CUT file the scenery itself",
       [](const EditorHarness& e) {
         fs::create_hard_link(e.dir() / "sub/TOWN.SC1", e.dir() / "LINK.CUT");
       },
       {"--operation=cut", "--cut-file=LINK", "--keep-markers", "sub/TOWN"},
       false},
  };
  bool root = ::geteuid() == 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    fs::create_directory(editor.dir() / "sub");
    editor.put("sub/TOWN.SC1", markedTown());
    c.setup(editor);
    std::vector<std::string> dryArguments = c.arguments;
    dryArguments.insert(dryArguments.begin(), "--dry-run");
    keldrin::ProgramCommand dry = keldrin::readProgramCommand(dryArguments);
    keldrin::ProgramCommand real = keldrin::readProgramCommand(c.arguments);
    const std::string& given = c.arguments.back();
    keldrin::BatchOutcome dryOutcome =
        keldrin::runWithoutScreen(editor.fileSystem(), given, dry.answers);
    keldrin::BatchOutcome realOutcome =
        keldrin::runWithoutScreen(editor.fileSystem(), given, real.answers);
    fs::permissions(editor.dir() / "sub", fs::perms(0755));
    if (!root || !c.byPermissions) {
      EXPECT_EQ(realOutcome.status, 1);
      EXPECT_EQ(editor.get("sub/TOWN.SC1"), markedTown());
    }
    EXPECT_EQ(dryOutcome.status, realOutcome.status);
    EXPECT_EQ(dryOutcome.failure, realOutcome.failure);
  }
}

}  // namespace
}  // namespace scenery::testing
