/*
 * Checks how a path is split and joined, and how new files are made in a target's folder, with a
 * name of their own or with none. The naming tests let createTemporaryBeside pick the name and
 * hand back an open descriptor, which the caller closes. Where random bytes must repeat or a call
 * must fail, FaultFileSystem arranges it, so name collisions and a missing O_TMPFILE can be
 * produced at will.
 */
#include "files/temporary_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "files/paths.h"
#include "files/posix_file_system.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/temp_dir.h"

namespace files {
namespace {

using scenery::testing::Fault;
using scenery::testing::FaultFileSystem;
using scenery::testing::FileCall;
using scenery::testing::ScopedTempDir;

TEST(Paths, DirectoryAndLastComponent) {
  static const struct {
    const char* name;
    const char* directory;
    const char* last;
  } kCases[] = {
      {"TOWN.SC1", ".", "TOWN.SC1"},  {"sub/REAL.SC1", "sub", "REAL.SC1"},
      {"/TOWN.SC1", "/", "TOWN.SC1"}, {"a//b/TOWN", "a//b", "TOWN"},
      {"./DEMO", ".", "DEMO"},        {"dir.d/TOWN", "dir.d", "TOWN"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(directoryOf(c.name), c.directory);
    EXPECT_EQ(lastComponent(c.name), c.last);
  }
  // Joining adds no prefix for the current folder and no second slash after the root.
  EXPECT_EQ(besideIn(".", "x"), "x");
  EXPECT_EQ(besideIn("/", "x"), "/x");
  EXPECT_EQ(besideIn("sub", "x"), "sub/x");
}

TEST(TemporaryFile, IsNewAndBesideItsTarget) {
  ScopedTempDir dir;
  std::string target = dir / "TOWN.SC1";
  int fd = -1;
  Entry name("");
  ASSERT_EQ(createTemporaryBeside(systemFileSystem(), target, 0600, fd, name), 0);
  EXPECT_EQ(systemFileSystem().close(fd), 0);
  EXPECT_EQ(directoryOf(name.name), dir.path().string());
  EXPECT_TRUE(std::string(lastComponent(name.name)).starts_with(".TOWN.SC1."));
  EXPECT_TRUE(std::filesystem::is_regular_file(name.name));
  EXPECT_FALSE(std::filesystem::exists(target));
}

// Names that collide are tried again with new random letters; a directory
// where every name is taken makes the create give up.
TEST(TemporaryFile, RetriesNamesThatExist) {
  ScopedTempDir dir;
  std::string target = dir / "TOWN.SC1";
  FaultFileSystem system;
  system.fixRandomBytes({1, 2, 3}, 1);
  int fd = -1;
  Entry taken("");
  ASSERT_EQ(createTemporaryBeside(system, target, 0600, fd, taken), 0);
  system.close(fd);

  system.fixRandomBytes({1, 2, 3}, 3);
  Entry name("");
  ASSERT_EQ(createTemporaryBeside(system, target, 0600, fd, name), 0);
  system.close(fd);
  EXPECT_NE(name.name, taken.name);
  // The three repeated draws each give the taken name and the fourth is free: with the very first
  // create that makes 1 + 3 + 1 = 5.
  EXPECT_EQ(system.count(FileCall::CreateExclusive), 5u);

  system.fixRandomBytes({1, 2, 3}, kTemporaryNameTries);
  EXPECT_EQ(createTemporaryBeside(system, target, 0600, fd, name), EEXIST);
  // fd still held the number closed above, so -1 shows that a failed create resets it.
  EXPECT_EQ(fd, -1);
}

TEST(TemporaryFile, LongTargetNamesStillFit) {
  ScopedTempDir dir;
  // With a dot on each side, 250 letters already take 252 of the usual 255 bytes of a file name,
  // before any random letters.
  std::string target = dir / std::string(250, 'N');
  int fd = -1;
  Entry name("");
  ASSERT_EQ(createTemporaryBeside(systemFileSystem(), target, 0600, fd, name), 0);
  EXPECT_EQ(systemFileSystem().close(fd), 0);
}

// With O_TMPFILE or without it, nothing is left with a name.
TEST(TemporaryFile, UnnamedFilesHaveNoName) {
  for (bool withoutTmpfile : {false, true}) {
    SCOPED_TRACE(withoutTmpfile ? "without O_TMPFILE" : "as the system has it");
    ScopedTempDir dir;
    FaultFileSystem system;
    if (withoutTmpfile) system.add(Fault::failing(FileCall::CreateUnnamed, "", 0, EOPNOTSUPP));
    int fd = -1;
    ASSERT_EQ(createUnnamedIn(system, dir.path(), 0600, fd), 0);
    std::size_t done = 0;
    std::uint8_t byte = 1;
    EXPECT_EQ(system.write(fd, Bytes(&byte, 1), done), 0);
    // Looked at before the close: the file must have no name even while it is in use.
    EXPECT_TRUE(dir.fileNames().empty());
    system.close(fd);
  }
}

}  // namespace
}  // namespace files
