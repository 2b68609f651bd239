/*
 * Checks the system's own FileSystem on real files: exclusive and unnamed creation, exchanging
 * names, locks and random bytes. Its calls return 0 or an errno value and hand descriptors and
 * counts back through arguments, so the tests compare error codes directly. With
 * kPosixFallbacksOnly set, unnamed files and exchange must report that they are not supported, and
 * those tests end there.
 */
#include "files/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/files/text_files.h"
#include "tests/support/temp_dir.h"

namespace files {
namespace {

using scenery::testing::readText;
using scenery::testing::ScopedTempDir;
using testing::writeText;

// An exclusive create never follows or replaces what is at the name.
TEST(PosixFileSystem, CreatesOnlyNewNames) {
  ScopedTempDir dir;
  writeText(dir / "victim", "kept");
  std::filesystem::create_symlink(dir / "victim", dir / "link");
  // A create that followed this link would bring "nowhere" into being, which the last check rules
  // out.
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  // Opening a fifo for writing can wait for a reader, so the name has to be refused without
  // opening it.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const char* name : {"victim", "link", "dangling", "fifo"}) {
    SCOPED_TRACE(name);
    int fd = -1;
    EXPECT_EQ(systemFileSystem().createExclusive(dir / name, 0600, fd), EEXIST);
    EXPECT_EQ(fd, -1);
  }
  EXPECT_EQ(readText(dir / "victim"), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

TEST(PosixFileSystem, UnnamedFilesLeaveNoName) {
  ScopedTempDir dir;
  FileSystem& system = systemFileSystem();
  int fd = -1;
  int error = system.createUnnamed(dir / "TOWN.SC1", 0600, fd);
  if (kPosixFallbacksOnly) {
    EXPECT_EQ(error, ENOTSUP);
    return;
  }
  // Support depends on the file system that holds the temporary folder, so its absence skips the
  // test instead of failing it.
  if (error == ENOTSUP || error == EOPNOTSUPP) GTEST_SKIP() << "no unnamed files here";
  ASSERT_EQ(error, 0);
  std::size_t done = 0;
  std::uint8_t byte = 7;
  EXPECT_EQ(system.write(fd, Bytes(&byte, 1), done), 0);
  EXPECT_TRUE(dir.fileNames().empty());
  std::uint8_t readBack = 0;
  // The write left the offset behind the byte; without going back to 0 the read would meet the end
  // of the file.
  EXPECT_EQ(system.seek(fd, 0), 0);
  EXPECT_EQ(system.read(fd, MutableBytes(&readBack, 1), done), 0);
  EXPECT_EQ(readBack, byte);
  EXPECT_EQ(system.close(fd), 0);
}

TEST(PosixFileSystem, ExchangesTwoNames) {
  ScopedTempDir dir;
  FileSystem& system = systemFileSystem();
  writeText(dir / "a", "A");
  writeText(dir / "b", "B");
  if (kPosixFallbacksOnly) {
    EXPECT_EQ(system.exchange(dir / "a", dir / "b"), ENOSYS);
    return;
  }
  // A plain rename would lose one of the files; here both must survive, each under the other's
  // name.
  EXPECT_EQ(system.exchange(dir / "a", dir / "b"), 0);
  EXPECT_EQ(readText(dir / "a"), "B");
  EXPECT_EQ(readText(dir / "b"), "A");
}

TEST(PosixFileSystem, LockIsExclusiveBetweenOpenFilesAndHeldByDuplicates) {
  ScopedTempDir dir;
  FileSystem& system = systemFileSystem();
  writeText(dir / "f", "x");
  int first = -1;
  int second = -1;
  ASSERT_EQ(system.openForReading(dir / "f", first), 0);
  // Opened a second time, not duplicated: the lock belongs to the open file, so even within one
  // process the two compete, and the loser is told at once instead of waiting.
  ASSERT_EQ(system.openForReading(dir / "f", second), 0);
  EXPECT_EQ(system.lock(first), 0);
  EXPECT_EQ(system.lock(second), EWOULDBLOCK);
  // A duplicate holds the lock as long as it is open.
  int copy = -1;
  ASSERT_EQ(system.duplicate(first, copy), 0);
  EXPECT_EQ(system.close(first), 0);
  EXPECT_EQ(system.lock(second), EWOULDBLOCK);
  EXPECT_EQ(system.close(copy), 0);
  EXPECT_EQ(system.lock(second), 0);
  EXPECT_EQ(system.close(second), 0);
}

TEST(PosixFileSystem, RandomBytesDiffer) {
  std::uint8_t first[16] = {};
  std::uint8_t second[16] = {};
  // Two honest draws of 16 bytes match once in 2 to the power of 128. Both arrays start as zeros,
  // so a call that fills nothing fails the comparison too.
  ASSERT_EQ(systemFileSystem().randomBytes(first), 0);
  ASSERT_EQ(systemFileSystem().randomBytes(second), 0);
  EXPECT_NE(std::vector<std::uint8_t>(first, first + 16),
            std::vector<std::uint8_t>(second, second + 16));
}

}  // namespace
}  // namespace files
