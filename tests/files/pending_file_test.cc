/*
 * Takes PendingFile through its life on real files in a temporary folder: create, write through
 * output(), complete, commit, and then either forget to keep the result or rollBack to restore
 * what the name held. The tests also compare the folder's names at the end, so a leftover
 * temporary fails them. keepBackup runs on a FaultFileSystem instead, whose planned failures force
 * the copy and the failed rename that a healthy disk would not show.
 */
#include "files/pending_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "files/posix_file_system.h"
#include "tests/files/text_files.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

namespace files {
namespace {

using scenery::testing::Fault;
using scenery::testing::FaultFileSystem;
using scenery::testing::FileCall;
using scenery::testing::readText;
using scenery::testing::ScopedTempDir;
using scenery::testing::ScopedUmask;
using testing::bytesIn;
using testing::writeText;

// Shares its name with the writeText for paths brought in above; the first argument picks between
// them. This one hands the text to the pending output, so the target keeps its old content until
// commit.
bool writeText(PendingFile& file, const std::string& text) {
  return file.output().write(bytesIn(text));
}

// Looks at the name itself, not at what a link there leads to. A failure is reported with the
// path, but the caller still gets a status and goes on, since an ASSERT cannot be used in a
// function that returns a value.
FileStatus statusOf(const std::string& path) {
  FileStatus status;
  EXPECT_EQ(systemFileSystem().linkStatus(path, status), 0) << path;
  return status;
}

TEST(PendingFile, LeavesNothingUnlessCommitted) {
  ScopedTempDir dir;
  writeText(dir / "GROUP.CUT", "old");
  {
    PendingFile file(systemFileSystem());
    ASSERT_EQ(file.create(dir / "GROUP.CUT"), 0);
    EXPECT_TRUE(writeText(file, "new"));
    FileStatus status;
    ASSERT_EQ(systemFileSystem().status(file.output().fd(), status), 0);
    // While pending, the file is open to its owner alone, whatever mode it ends up with after the
    // commit.
    EXPECT_EQ(status.permissions, 0600u);
    // An unnamed file adds nothing to the listing, so the target stands alone; a named temporary
    // makes it two.
    EXPECT_EQ(dir.fileNames().size(), file.unnamed() ? 1u : 2u);
  }
  {
    // A completed file is still pending: without a commit, destroying it must leave the old target
    // as it was, just as when it is dropped midway through writing.
    PendingFile file(systemFileSystem());
    ASSERT_EQ(file.create(dir / "GROUP.CUT"), 0);
    ASSERT_EQ(file.complete(), 0);
  }
  EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"GROUP.CUT"});
  EXPECT_EQ(readText(dir / "GROUP.CUT"), "old");
}

// A replaced file's mode is kept, a new file gets the umask's; a scenery's
// owner, group and mode are kept, also under a umask that would widen them.
TEST(PendingFile, KeepsModeAndOwner) {
  static const struct {
    const char* name;
    bool targetExists;
    mode_t targetMode;
    bool keepOwner;
    uid_t owner;
    mode_t umask;
    mode_t expectedMode;
  } kCases[] = {
      {"new file", false, 0, false, 0, 027, 0640},
      {"new file under umask 000", false, 0, false, 0, 0, 0666},
      {"replaced 0600", true, 0600, false, 0, 022, 0600},
      {"replaced 0444", true, 0444, false, 0, 022, 0444},
      {"scenery 0600 foreign owner", true, 0600, true, 4321, 022, 0600},
      {"scenery 0444", true, 0444, true, 0, 022, 0444},
      {"scenery 0640 under umask 000", true, 0640, true, 0, 0, 0640},
  };
  // Giving a file to another user takes root. Without it the foreign owner case still runs, but
  // checks mode, content and names alone.
  bool root = ::geteuid() == 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    // A new file gets 0666 less the bits of the mask: 027 gives 0640, and 0 gives 0666. The target
    // made below falls under the mask too, which is why chmod then sets its mode outright.
    ScopedUmask mask(c.umask);
    std::string target = dir / "TOWN.SC1";
    if (c.targetExists) {
      writeText(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), c.targetMode), 0);
      if (root && c.owner != 0) {
        // User and group differ, 4321 and 4322, so that a mix-up of the two would show.
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.owner + 1), 0);
      }
    }
    PendingFile file(systemFileSystem());
    ASSERT_EQ(file.create(target), 0);
    // The status has to be taken before the commit, while the name still leads to the old file.
    if (c.keepOwner) file.keepOwnerAndModeOf(statusOf(target));
    ASSERT_TRUE(writeText(file, "new"));
    ASSERT_EQ(file.complete(), 0);
    ASSERT_EQ(file.commit(), 0);
    file.forget();
    FileStatus status = statusOf(target);
    EXPECT_EQ(status.permissions, c.expectedMode);
    if (root && c.owner != 0) {
      EXPECT_EQ(status.owner->user, c.owner);
      EXPECT_EQ(status.owner->group, c.owner + 1);
    }
    EXPECT_EQ(readText(target), "new");
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"TOWN.SC1"});
  }
}

// A commit replaces the name, never what a link at it leads to; a second
// hard link keeps the old content. Undone, the name leads to what it did.
TEST(PendingFile, CommitReplacesTheNameOnly) {
  static const struct {
    const char* name;
    bool symbolic;
  } kCases[] = {{"symbolic link", true}, {"hard link", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    writeText(dir / "victim", "victim");
    std::string target = dir / "TOWN.MAP";
    if (c.symbolic)
      std::filesystem::create_symlink("victim", target);
    else
      std::filesystem::create_hard_link(dir / "victim", target);
    // The undone round comes first: its rollBack must bring the link back, and the second round
    // then starts from the same folder and keeps its commit.
    for (bool undo : {true, false}) {
      PendingFile file(systemFileSystem());
      ASSERT_EQ(file.create(target), 0);
      ASSERT_TRUE(writeText(file, "map"));
      ASSERT_EQ(file.complete(), 0);
      ASSERT_EQ(file.commit(), 0);
      EXPECT_EQ(readText(target), "map");
      if (undo) {
        ASSERT_EQ(file.rollBack(), 0);
        EXPECT_EQ(std::filesystem::is_symlink(target), c.symbolic);
      } else {
        file.forget();
        EXPECT_FALSE(std::filesystem::is_symlink(target));
      }
      EXPECT_EQ(readText(dir / "victim"), "victim");
      EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"TOWN.MAP", "victim"}));
    }
  }
}

// With no earlier file to put back, rollBack must take the new name away again. Nothing is
// written, so this also covers completing and committing an empty file.
TEST(PendingFile, UndoingACommitOfANewNameRemovesIt) {
  ScopedTempDir dir;
  PendingFile file(systemFileSystem());
  ASSERT_EQ(file.create(dir / "GROUP.CUT"), 0);
  ASSERT_EQ(file.complete(), 0);
  ASSERT_EQ(file.commit(), 0);
  ASSERT_EQ(file.rollBack(), 0);
  EXPECT_TRUE(dir.fileNames().empty());
}

TEST(PendingFile, UnnamedFilesAreReadBack) {
  ScopedTempDir dir;
  PendingFile file(systemFileSystem());
  Folder folder(systemFileSystem());
  ASSERT_EQ(folder.open(dir.path()), 0);
  ASSERT_EQ(file.createUnnamed(folder), 0);
  ASSERT_TRUE(writeText(file, "intermediate"));
  InputFile reader(systemFileSystem());
  // The reader must start at the first byte although writing stopped after the last, so all 12
  // bytes of "intermediate" come back in one read.
  ASSERT_EQ(file.handOver(reader), 0);
  std::vector<std::uint8_t> got(12);
  EXPECT_EQ(reader.read(got), 12u);
  EXPECT_EQ(std::string(got.begin(), got.end()), "intermediate");
  EXPECT_TRUE(dir.fileNames().empty());
}

// The backup is a second name for the old file, or a synced copy of it on
// a file system without hard links; a rename over a backup that cannot be
// replaced leaves the old backup and nothing else.
TEST(KeepBackup, LinksOrCopiesAndLeavesNothingOnFailure) {
  for (bool links : {true, false}) {
    SCOPED_TRACE(links ? "hard links" : "no hard links");
    ScopedTempDir dir;
    writeText(dir / "TOWN.SC1", "scenery");
    ASSERT_EQ(::chmod((dir / "TOWN.SC1").c_str(), 0640), 0);
    writeText(dir / "TOWN.BAK", "older");
    FaultFileSystem system;
    // EPERM is what link() reports on a file system without hard links, and it must lead to a
    // copy, not to a failed backup.
    if (!links) system.add(Fault::failing(FileCall::Link, "", 0, EPERM));
    ASSERT_EQ(keepBackup(system, dir / "TOWN.SC1", dir / "TOWN.BAK"), 0);
    EXPECT_EQ(readText(dir / "TOWN.BAK"), "scenery");
    EXPECT_EQ(statusOf(dir / "TOWN.BAK").permissions, 0640u);
    // An equal file id means two names for one file; a copy has an id of its own.
    EXPECT_EQ(statusOf(dir / "TOWN.BAK").fileId == statusOf(dir / "TOWN.SC1").fileId, links);
    // A link adds a name but no data, so just the copy needs a sync.
    EXPECT_EQ(system.count(FileCall::Sync), links ? 0u : 1u);
    EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"TOWN.BAK", "TOWN.SC1"}));

    system.add(Fault::failing(FileCall::Rename, "TOWN.BAK", 0, EACCES));
    writeText(dir / "TOWN.SC1", "newer");
    EXPECT_EQ(keepBackup(system, dir / "TOWN.SC1", dir / "TOWN.BAK"), EACCES);
    // Writing "newer" changes the file both names share, so a linked backup shows it even though
    // the rename failed. The copy is a separate file and still holds "scenery".
    EXPECT_EQ(readText(dir / "TOWN.BAK"), links ? "newer" : "scenery");
    EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"TOWN.BAK", "TOWN.SC1"}));
  }
}

}  // namespace
}  // namespace files
