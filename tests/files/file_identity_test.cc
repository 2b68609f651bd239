/*
 * Checks the steps from a file's name to a file that can be relied on: following symbolic links,
 * noticing a change since the file was read, and opening it under a lock. These tests run tables
 * of cases on real files in a temporary directory, expecting 0, an errno value or one of the
 * module's own codes from the same int. The locking test replaces the file just before chosen lock
 * calls through the fault file system. The last test closes standard descriptors and so works in a
 * forked child.
 */
#include "files/file_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "files/errors.h"
#include "files/locked_source.h"
#include "files/posix_file_system.h"
#include "files/standard_descriptors.h"
#include "tests/files/text_files.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/temp_dir.h"

namespace files {
namespace {

using testing::writeText;
namespace fs = std::filesystem;
using scenery::testing::Fault;
using scenery::testing::FaultFileSystem;
using scenery::testing::FileCall;
using scenery::testing::ScopedTempDir;

TEST(ResolveLinks, FollowsEachLinkFromItsOwnDirectory) {
  ScopedTempDir dir;
  fs::create_directories(dir / "sub");
  writeText(dir / "sub/REAL.SC1", "x");
  fs::create_symlink("sub/REAL.SC1", dir / "TOWN.SC1");
  // Takes two steps: ../TOWN.SC1 read from sub leads to TOWN.SC1 one level up, whose own target
  // sub/REAL.SC1 counts from there. Resolved from sub, that second target would be
  // sub/sub/REAL.SC1.
  fs::create_symlink("../TOWN.SC1", dir / "sub/CHAIN.SC1");
  fs::create_symlink(dir / "sub/REAL.SC1", dir / "ABSOLUTE.SC1");
  // A link to a missing file resolves to the missing name without an error, whereas a name that is
  // itself missing gives ENOENT.
  fs::create_symlink("GONE.SC1", dir / "DANGLING.SC1");
  fs::create_symlink("LOOP.SC1", dir / "LOOP.SC1");
  static const struct {
    const char* name;
    // Relative to the test's directory, and compared only where error is 0.
    const char* resolved;
    int error;
  } kCases[] = {
      {"sub/REAL.SC1", "sub/REAL.SC1", 0},
      {"TOWN.SC1", "sub/REAL.SC1", 0},
      {"sub/CHAIN.SC1", "sub/REAL.SC1", 0},
      {"ABSOLUTE.SC1", "sub/REAL.SC1", 0},
      {"DANGLING.SC1", "GONE.SC1", 0},
      {"MISSING.SC1", "MISSING.SC1", ENOENT},
      {"LOOP.SC1", "", ELOOP},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string resolved;
    EXPECT_EQ(resolveLinks(systemFileSystem(), dir / c.name, resolved), c.error);
    if (c.error == 0) {
      // Both sides are normalised, as the result may be spelled with .. parts. The weak form also
      // accepts GONE.SC1, which doesn't exist.
      EXPECT_EQ(fs::weakly_canonical(resolved), fs::weakly_canonical(dir / c.resolved));
    }
  }
}

// The file read must still be at its name, with its size and times.
TEST(CheckUnchanged, NoticesEveryChangeSinceTheRead) {
  static const struct {
    const char* name;
    std::function<void(const std::string&)> change;
    int expected;
  } kCases[] = {
      {"unchanged", [](const std::string&) {}, 0},
      {"replaced",
       [](const std::string& n) {
         // The new file has the same four bytes, so neither size nor contents would give the
         // replacement away.
         fs::remove(n);
         writeText(n, "0123");
       },
       kChangedSinceRead},
      {"grown", [](const std::string& n) { writeText(n, "01234"); }, kChangedSinceRead},
      {"rewritten in place",
       [](const std::string& n) {
         writeText(n, "abcd");
         // Leaves the access time alone and sets the modification time to one second after the
         // epoch, so it differs even if the rewrite fell in the same clock tick as the first
         // write.
         timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
         ::utimensat(AT_FDCWD, n.c_str(), times, 0);
       },
       kChangedSinceRead},
      {"rewritten in place, its time set back",
       [](const std::string& n) {
         struct stat read {};
         // A failed assertion leaves only this lambda, which must therefore return void; the case
         // itself goes on.
         ASSERT_EQ(::stat(n.c_str(), &read), 0);
         // Past the clock tick of the file times, so the change is seen.
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
         writeText(n, "abcd");
         // Size and modification time are now as they were at the read. What still differs is the
         // status change time, which utimensat can't set back.
         timespec times[2] = {{0, UTIME_OMIT}, read.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, n.c_str(), times, 0), 0);
       },
       kChangedSinceRead},
      {"removed", [](const std::string& n) { fs::remove(n); }, kChangedSinceRead},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    std::string name = dir / "TOWN.SC1";
    writeText(name, "0123");
    FileStatus status;
    ASSERT_EQ(systemFileSystem().linkStatus(name, status), 0);
    c.change(name);
    EXPECT_EQ(checkUnchanged(systemFileSystem(), name, FileIdentity::of(status)), c.expected);
  }
}

TEST(OpenLocked, RefusesASecondRunAndOpensAFileReplacedMeanwhile) {
  ScopedTempDir dir;
  std::string name = dir / "TOWN.SC1";
  writeText(name, "old");
  // Renaming a finished file over the name leaves a descriptor opened earlier on the old file,
  // which no longer has a name.
  auto replace = [&] {
    writeText(dir / "new", "new");
    fs::rename(dir / "new", name);
  };
  static const struct {
    const char* name;
    bool held;
    // Replacement i happens just before lock call i, counted from 0. With one, the second try
    // finds a stable file; with two, both tries are spoilt and openLocked gives up.
    int replacements;
    int expected;
  } kCases[] = {
      {"free", false, 0, 0},
      {"held by another run", true, 0, EWOULDBLOCK},
      {"replaced once while opening", false, 1, 0},
      {"replaced each time", false, 2, kKeptChanging},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FaultFileSystem system;
    int other = -1;
    if (c.held) {
      // The lock has to conflict between two opens of the same file within one process, or this
      // case couldn't stand for another run.
      ASSERT_EQ(system.openForReading(name, other), 0);
      ASSERT_EQ(system.lock(other), 0);
    }
    for (int i = 0; i < c.replacements; ++i)
      system.add(Fault::before(FileCall::Lock, "", static_cast<std::size_t>(i), replace));
    int fd = -1;
    FileStatus status;
    EXPECT_EQ(openLocked(system, name, fd, status), c.expected);
    EXPECT_EQ(fd >= 0, c.expected == 0);
    if (fd >= 0) {
      struct stat named {};
      ASSERT_EQ(::stat(name.c_str(), &named), 0);
      // After a replacement, the status must be that of the file now at the name, not of the one
      // opened first.
      EXPECT_EQ(named.st_ino, status.fileId);
      system.close(fd);
    }
    // Gives up the lock too, as the next case opens the same name.
    if (other >= 0) system.close(other);
  }
}

// In a child that starts with 0 and 2 closed, they are opened on
// /dev/null; 1 is left as it was.
TEST(StandardDescriptors, ClosedOnesLeadToTheNullDevice) {
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(0);
    ::close(2);
    // New descriptors take the lowest free numbers, so a read end above 2 shows that 0, 1 and 2
    // are all in use.
    int pipeEnds[2];
    bool ok = makeStandardDescriptorsValid() && ::pipe(pipeEnds) == 0 && pipeEnds[0] > 2;
    for (int fd : {0, 2}) {
      struct stat status {};
      // A device file's st_rdev tells which device it is, so equal numbers mean the null device.
      ok = ok && ::fstat(fd, &status) == 0 && status.st_rdev == null.st_rdev;
    }
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace files
