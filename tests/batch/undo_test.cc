#include "editor/control/undo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "builders/scenery_builder.h"
#include "files/posix_file_system.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/temp_dir.h"

namespace keldrin {
namespace {

using scenery::Location;
using scenery::SectionKind;
using scenery::testing::ByteVector;
using scenery::testing::Fault;
using scenery::testing::FaultFileSystem;
using scenery::testing::FileCall;
using scenery::testing::readFile;
using scenery::testing::SceneryBuilder;
using scenery::testing::ScopedTempDir;
using scenery::testing::writeFile;
namespace fs = std::filesystem;

// The edited file and the one before the edit, told apart by a record.
const ByteVector& editedScenery() {
  static const ByteVector bytes =
      SceneryBuilder()
          .description("edited")
          .add(SectionKind::Roads, scenery::testing::plainRecord(SectionKind::Roads, {9, 9}))
          .build();
  return bytes;
}

const ByteVector& olderScenery() {
  static const ByteVector bytes = SceneryBuilder().description("before the edit").build();
  return bytes;
}

// Every file of a folder, by name: its bytes, or the target of a link.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const fs::path& dir) {
  Snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(entry.path(), dir).string();
    if (entry.is_symlink())
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file()) {
      ByteVector bytes = readFile(entry.path());
      files[name] = std::string(bytes.begin(), bytes.end());
    } else
      files[name] = entry.is_directory() ? "(directory)" : "(special)";
  }
  return files;
}

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

// Every call of this kind fails with this error.
Fault always(FileCall call, int error) {
  Fault fault = Fault::failing(call, "", 0, error);
  fault.onward = true;
  return fault;
}

// TOWN.SC1 edited (0640), TOWN.BAK the file before (0600).
void writeEditedTown(const ScopedTempDir& dir) {
  writeFile(dir / "TOWN.SC1", editedScenery());
  writeFile(dir / "TOWN.BAK", olderScenery());
  fs::permissions(dir / "TOWN.SC1", fs::perms(0640));
  fs::permissions(dir / "TOWN.BAK", fs::perms(0600));
}

// The exchange in one step, and the transaction where the system has none
// (with hard links, and with copies where there are no hard links): the
// first undo puts the older file back, the second the edited one, each
// with its own mode. A folder that cannot be synced after the exchange is
// a warning: the exchange is made, so it is no failure.
TEST(Undo, TwiceRestoresTheEditedFile) {
  const struct {
    const char* name;
    std::vector<Fault> faults;
    bool notSynced = false;
  } kCases[] = {
      {"exchange", {}},
      {"no exchange", {always(FileCall::Exchange, ENOSYS)}},
      {"no exchange, no hard links",
       {always(FileCall::Exchange, EINVAL), always(FileCall::Link, EPERM)}},
      {"folder not synced", {always(FileCall::Sync, EIO)}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    writeEditedTown(dir);
    FaultFileSystem system;
    for (const Fault& fault : c.faults) system.add(fault);

    UndoOutcome first = undoLastEdit(system, dir / "TOWN");
    EXPECT_EQ(first.status, 0) << first.message;
    const std::string exchanged =
        (dir / "TOWN.SC1").string() + " and " + (dir / "TOWN.BAK").string() + " exchanged";
    EXPECT_EQ(first.message, exchanged);
    EXPECT_EQ(first.warning,
              c.notSynced
                  ? exchanged + ", but the folder could not be synced: " + std::strerror(EIO)
                  : "");
    EXPECT_EQ(readFile(dir / "TOWN.SC1"), olderScenery());
    EXPECT_EQ(readFile(dir / "TOWN.BAK"), editedScenery());
    EXPECT_EQ(modeOf(dir / "TOWN.SC1"), 0600u);
    EXPECT_EQ(modeOf(dir / "TOWN.BAK"), 0640u);

    UndoOutcome second = undoLastEdit(system, (dir / "TOWN.SC1").string());
    EXPECT_EQ(second.status, 0) << second.message;
    EXPECT_EQ(readFile(dir / "TOWN.SC1"), editedScenery());
    EXPECT_EQ(readFile(dir / "TOWN.BAK"), olderScenery());
    EXPECT_EQ(modeOf(dir / "TOWN.SC1"), 0640u);
    EXPECT_EQ(modeOf(dir / "TOWN.BAK"), 0600u);
    EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"TOWN.BAK", "TOWN.SC1"}));
  }
}

// A symbolic link is followed: the file it leads to and the backup beside
// that file change places, and the link stays.
TEST(Undo, ExchangesALinkedSceneryAtItsTarget) {
  ScopedTempDir dir;
  fs::create_directory(dir / "real");
  writeFile(dir / "real" / "FIELD.SC1", editedScenery());
  writeFile(dir / "real" / "FIELD.BAK", olderScenery());
  fs::create_symlink("real/FIELD.SC1", dir / "TOWN.SC1");

  UndoOutcome outcome = undoLastEdit(files::systemFileSystem(), dir / "TOWN");
  EXPECT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_EQ(fs::read_symlink(dir / "TOWN.SC1"), "real/FIELD.SC1");
  EXPECT_EQ(readFile(dir / "real" / "FIELD.SC1"), olderScenery());
  EXPECT_EQ(readFile(dir / "real" / "FIELD.BAK"), editedScenery());
}

TEST(Undo, RefusesAndChangesNothing) {
  using Setup = std::function<void(const ScopedTempDir&)>;
  static const struct {
    const char* name;
    Setup setup;
    const char* says;
  } kCases[] = {
      {"no backup", [](const ScopedTempDir& d) { writeFile(d / "TOWN.SC1", editedScenery()); },
       "no backup "},
      {"no scenery", [](const ScopedTempDir& d) { writeFile(d / "TOWN.BAK", olderScenery()); },
       "No such file or directory"},
      {"backup shorter than a header",
       [](const ScopedTempDir& d) {
         writeFile(d / "TOWN.SC1", editedScenery());
         writeFile(d / "TOWN.BAK", ByteVector(41, 0));
       },
       "TOWN.BAK is not a scenery file (shorter than its header)"},
      {"backup's section past its end",
       [](const ScopedTempDir& d) {
         writeFile(d / "TOWN.SC1", editedScenery());
         ByteVector older = olderScenery();
         scenery::testing::setLe16At(older, 24, static_cast<std::uint16_t>(older.size()));
         writeFile(d / "TOWN.BAK", older);
       },
       "TOWN.BAK is not a scenery file (the Objects section offset"},
      {"scenery's description past its end",
       [](const ScopedTempDir& d) {
         ByteVector edited = editedScenery();
         scenery::testing::setLe16At(edited, 4, static_cast<std::uint16_t>(edited.size()));
         writeFile(d / "TOWN.SC1", edited);
         writeFile(d / "TOWN.BAK", olderScenery());
       },
       "TOWN.SC1 is not a scenery file (the description offset"},
      {"scenery too long for a scenery file",
       [](const ScopedTempDir& d) {
         ByteVector edited = editedScenery();
         edited.resize(65536);
         writeFile(d / "TOWN.SC1", edited);
         writeFile(d / "TOWN.BAK", olderScenery());
       },
       "TOWN.SC1 is not a scenery file (the file is 65536 bytes"},
      {"backup a directory",
       [](const ScopedTempDir& d) {
         writeFile(d / "TOWN.SC1", editedScenery());
         fs::create_directory(d / "TOWN.BAK");
       },
       "Is a directory"},
      {"backup a FIFO",
       [](const ScopedTempDir& d) {
         writeFile(d / "TOWN.SC1", editedScenery());
         ASSERT_EQ(::mkfifo((d / "TOWN.BAK").c_str(), 0600), 0);
       },
       "Not a regular file"},
      {"backup a symbolic link",
       [](const ScopedTempDir& d) {
         writeFile(d / "TOWN.SC1", editedScenery());
         writeFile(d / "OTHER.SC1", olderScenery());
         fs::create_symlink("OTHER.SC1", d / "TOWN.BAK");
       },
       "TOWN.BAK is a symbolic link"},
      {"backup the scenery itself",
       [](const ScopedTempDir& d) {
         writeFile(d / "TOWN.SC1", editedScenery());
         fs::create_hard_link(d / "TOWN.SC1", d / "TOWN.BAK");
       },
       "TOWN.BAK is the same file; nothing to undo"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    c.setup(dir);
    Snapshot before = snapshot(dir.path());
    UndoOutcome outcome = undoLastEdit(files::systemFileSystem(), dir / "TOWN");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

// An edit in progress holds the scenery's lock: the undo waits for nothing
// and changes nothing.
TEST(Undo, RefusedWhileARunHoldsTheLock) {
  ScopedTempDir dir;
  writeEditedTown(dir);
  int held = ::open((dir / "TOWN.SC1").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  Snapshot before = snapshot(dir.path());
  UndoOutcome outcome = undoLastEdit(files::systemFileSystem(), dir / "TOWN");
  ::close(held);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.message,
            (dir / "TOWN.SC1").string() + " is being edited by another run; nothing changed");
  EXPECT_EQ(snapshot(dir.path()), before);
}

// Where the exchange is a transaction of several calls, each call failing
// in turn: the undo either happened whole or not at all, and nothing else
// is left in the folder.
TEST(Undo, AFailedStepOfTheTransactionChangesNothing) {
  const Snapshot edited = [] {
    ScopedTempDir dir;
    writeEditedTown(dir);
    return snapshot(dir.path());
  }();
  for (std::size_t call = 0;; ++call) {
    SCOPED_TRACE("failing call " + std::to_string(call));
    ScopedTempDir dir;
    writeEditedTown(dir);
    FaultFileSystem system;
    system.add(always(FileCall::Exchange, ENOSYS));
    system.add(Fault::failing(std::nullopt, "", call));
    UndoOutcome outcome = undoLastEdit(system, dir / "TOWN");
    Snapshot after = snapshot(dir.path());
    bool exchanged = readFile(dir / "TOWN.SC1") == olderScenery();
    if (exchanged) {
      EXPECT_EQ(readFile(dir / "TOWN.BAK"), editedScenery());
      EXPECT_EQ(after.size(), 2u);
    } else {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(after, edited);
    }
    if (outcome.status == 0 && system.count(std::nullopt) <= call) break;
  }
}

// Killed at any call of the transaction, the scenery's name leads to a
// whole file, the edited one or the older one, and no version is left only
// under a name the next run would not know: the next undo finds both files
// under their own names (a backup held by the killed one put back first)
// and exchanges them, leaving no held backup.
TEST(Undo, KilledAtAnyStepLeavesAWholeScenery) {
  for (std::size_t call = 0; call < 200; ++call) {
    SCOPED_TRACE("killed at call " + std::to_string(call));
    ScopedTempDir dir;
    writeEditedTown(dir);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultFileSystem system;
      system.add(always(FileCall::Exchange, ENOSYS));
      system.add(Fault::killing(std::nullopt, "", call));
      ::_exit(undoLastEdit(system, dir / "TOWN").status == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ByteVector scenery = readFile(dir / "TOWN.SC1");
    EXPECT_TRUE(scenery == editedScenery() || scenery == olderScenery());
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(scenery, olderScenery());
      break;
    }
    FaultFileSystem next;
    next.add(always(FileCall::Exchange, ENOSYS));
    UndoOutcome healed = undoLastEdit(next, dir / "TOWN");
    EXPECT_EQ(healed.status, 0) << healed.message;
    std::vector<ByteVector> both{readFile(dir / "TOWN.SC1"), readFile(dir / "TOWN.BAK")};
    std::sort(both.begin(), both.end());
    std::vector<ByteVector> versions{editedScenery(), olderScenery()};
    std::sort(versions.begin(), versions.end());
    EXPECT_EQ(both, versions);
    EXPECT_FALSE(fs::exists(dir / ".undo.TOWN.BAK"));
  }
}

}  // namespace
}  // namespace keldrin
