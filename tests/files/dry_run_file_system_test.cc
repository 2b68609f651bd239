/*
 * Exercises a file system laid over the real one that keeps new files in memory and lets real ones
 * be read but not changed. The first test takes two pending outputs through writing, completing
 * and a refused commit, with a fault file system around the dry run that logs the calls. The
 * second reads a real file and hands an unnamed one from writer to reader. The last calls the
 * changing operations one by one. In each test a real temporary directory is compared at the end
 * with what was put there.
 */
#include "files/dry_run_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/commit.h"
#include "files/folder.h"
#include "files/input_file.h"
#include "files/paths.h"
#include "files/pending_file.h"
#include "files/system_file_system.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/temp_dir.h"

namespace files {
namespace {

using scenery::testing::readText;
using scenery::testing::ScopedTempDir;
using scenery::testing::writeFile;

void writeText(const std::filesystem::path& path, const std::string& text) {
  writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

Bytes bytesOf(const std::string& text) {
  return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Reads from where the descriptor stands until a read succeeds with 0 bytes. The 1 in got only
// lets the loop start; each read then sets it to the number of bytes to append.
std::string readAll(FileSystem& system, int fd) {
  std::string text;
  std::uint8_t buffer[64];
  for (std::size_t got = 1; got != 0;) {
    EXPECT_EQ(system.read(fd, buffer, got), 0);
    text.append(reinterpret_cast<const char*>(buffer), got);
  }
  return text;
}

// An edit's outputs written through it: made, written, completed and read
// back like real ones, and at the commit refused before any real name
// changes; abandoned, nothing is left even in memory.
TEST(DryRunFileSystem, OutputsLiveInMemoryAndAreNeverPutInPlace) {
  ScopedTempDir dir;
  writeText(dir / "TOWN.SC1", "old scenery");
  writeText(dir / "TOWN.BAK", "older backup");
  DryRunFileSystem dryRun(systemFileSystem());
  // Watches what the run opens and names through the dry run.
  scenery::testing::FaultFileSystem system(dryRun);
  {
    // Both outputs live in this block only, so that their destructors have run before the open
    // descriptors and the created names are checked below.
    PendingFile cut(system);
    PendingFile scenery(system);
    ASSERT_EQ(cut.create(dir / "GROUP.CUT"), 0);
    ASSERT_EQ(scenery.create(dir / "TOWN.SC1"), 0);
    ASSERT_TRUE(cut.output().write(bytesOf("cut records")));
    ASSERT_TRUE(scenery.output().write(bytesOf("new scenery")));
    ASSERT_EQ(cut.complete(), 0);
    ASSERT_EQ(scenery.complete(), 0);

    int fd = -1;
    // Reading goes through a second descriptor, which can be closed here without closing the one
    // the output still needs for the commit. The seek makes the read start at the first byte,
    // wherever writing stopped.
    ASSERT_EQ(system.duplicate(cut.output().fd(), fd), 0);
    ASSERT_EQ(system.seek(fd, 0), 0);
    EXPECT_EQ(readAll(system, fd), "cut records");
    EXPECT_EQ(system.close(fd), 0);

    PendingFile* sideOutputs[] = {&cut};
    CommitFailure failure;
    EXPECT_EQ(commitOutputs(system, sideOutputs, scenery, dir / "TOWN.BAK", failure), EROFS);
    // Checked while both outputs still exist: neither GROUP.CUT nor a temporary name may show up
    // on the disk, even before the clean-up.
    EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"TOWN.BAK", "TOWN.SC1"}));
  }
  EXPECT_EQ(readText(dir / "TOWN.SC1"), "old scenery");
  EXPECT_EQ(readText(dir / "TOWN.BAK"), "older backup");
  EXPECT_EQ(system.openDescriptors(), 0u);
  // The directory listing can't show a name left in memory, so each name the run tried to create
  // is looked up in the dry run. The question goes to dryRun itself, not through the object whose
  // log is being walked.
  for (const auto& call : system.log()) {
    FileStatus status;
    if (call.call == scenery::testing::FileCall::CreateExclusive) {
      EXPECT_EQ(dryRun.linkStatus(call.name, status), ENOENT) << call.name;
    }
  }
}

// Reading a real file works as on the real file system; a file without a
// name is read back by the run that wrote it.
TEST(DryRunFileSystem, ReadsTheRealFilesAndItsOwnUnnamedOnes) {
  ScopedTempDir dir;
  writeText(dir / "TOWN.SC1", "scenery bytes");
  DryRunFileSystem system(systemFileSystem());
  InputFile source(system);
  ASSERT_TRUE(source.open(dir / "TOWN.SC1"));
  EXPECT_EQ(system.lock(source.fd()), 0);
  // Shorter than the 13 bytes of the file, so the read has to stop at 7 with the rest still
  // unread.
  std::uint8_t buffer[7];
  EXPECT_EQ(source.read(buffer), 7u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), 7), "scenery");

  PendingFile intermediate(system);
  Folder folder(system);
  ASSERT_EQ(folder.open(dir.path()), 0);
  ASSERT_EQ(intermediate.createUnnamed(folder), 0);
  ASSERT_TRUE(intermediate.output().write(bytesOf("first pass")));
  InputFile secondPass(system);
  // No seek is made here: the reader must get the file from its first byte, although the writer
  // has just put 10 bytes into it.
  ASSERT_EQ(intermediate.handOver(secondPass), 0);
  std::uint8_t back[10];
  EXPECT_EQ(secondPass.read(back), 10u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back), 10), "first pass");
  EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"TOWN.SC1"});
}

// Whatever would change a real file or name fails and changes nothing.
TEST(DryRunFileSystem, RefusesEveryChangeToTheRealFiles) {
  ScopedTempDir dir;
  writeText(dir / "TOWN.SC1", "scenery");
  writeText(dir / "TOWN.BAK", "backup");
  DryRunFileSystem system(systemFileSystem());
  const std::string scenery = dir / "TOWN.SC1";
  const std::string backup = dir / "TOWN.BAK";
  // After the createExclusive below, this name exists in memory but not on the disk, while
  // elsewhere exists in neither. The cases need both kinds, as well as the real names.
  const std::string fresh = dir / "NEW";
  const std::string elsewhere = dir / "ELSEWHERE";
  int real = -1;
  ASSERT_EQ(system.openForReading(scenery, real), 0);
  int memory = -1;
  ASSERT_EQ(system.createExclusive(fresh, 0600, memory), 0);
  // The cases share one file system and run in order, so a refused call must also leave the names
  // in memory alone: the unlink of fresh after the loop succeeds only if the refused rename and
  // link have kept it.
  const struct {
    const char* name;
    std::function<int()> call;
    int error;
  } kCases[] = {
      {"write a real file",
       [&] {
         // This descriptor was opened for reading, for which a POSIX write gives EBADF. EROFS
         // shows that the dry run gives its own answer.
         std::size_t done = 0;
         return system.write(real, bytesOf("x"), done);
       },
       EROFS},
      {"rename a real name", [&] { return system.rename(scenery, elsewhere); }, EROFS},
      {"rename over a real name", [&] { return system.rename(fresh, scenery); }, EROFS},
      {"exchange real names", [&] { return system.exchange(scenery, backup); }, EROFS},
      {"link a real file", [&] { return system.link(scenery, elsewhere); }, EROFS},
      {"link over a real name", [&] { return system.link(fresh, backup); }, EEXIST},
      {"create over a real name",
       [&] {
         // Creating is allowed in a dry run, so the obstacle is the name itself. EEXIST shows that
         // real names count as taken, not just those in memory.
         int fd = -1;
         return system.createExclusive(scenery, 0600, fd);
       },
       EEXIST},
      {"remove a real name", [&] { return system.unlink(backup); }, EROFS},
      {"remove a name that is nowhere", [&] { return system.unlink(elsewhere); }, ENOENT},
      {"change a real file's mode", [&] { return system.changeMode(real, 0777); }, EROFS},
      {"change a real file's owner", [&] { return system.changeOwner(real, 0, 0); }, EROFS},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.error);
  }
  EXPECT_EQ(system.close(real), 0);
  EXPECT_EQ(system.close(memory), 0);
  // The name in memory outlasts its closed descriptor, and removing it is allowed, unlike removing
  // a real one.
  EXPECT_EQ(system.unlink(fresh), 0);
  EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"TOWN.BAK", "TOWN.SC1"}));
  EXPECT_EQ(readText(dir / "TOWN.SC1"), "scenery");
  EXPECT_EQ(readText(dir / "TOWN.BAK"), "backup");
}

}  // namespace
}  // namespace files
