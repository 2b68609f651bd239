#include "files/leftover_temporaries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/folder.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/temp_dir.h"

namespace files {
namespace {

namespace fs = std::filesystem;
using scenery::testing::Fault;
using scenery::testing::FaultFileSystem;
using scenery::testing::FileCall;
using scenery::testing::ScopedTempDir;
using scenery::testing::writeFile;

bool named(const fs::path& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

// Only regular files of a temporary's exact shape for one of the targets
// go: another scenery's, a near miss of the shape, a folder or a link of
// such a name stay, and so does what a link leads to.
TEST(LeftoverTemporaries, RemovesOnlyTheTargetsOwnTemporaries) {
  static const struct {
    const char* name;
    bool removed;
  } kNames[] = {
      {".TOWN.SC1.abcdEF12", true},   {".TOWN.BAK.00000000", true},   {".CITY.SC1.abcdEF12", false},
      {".TOWN.SC1.abcdEF1", false},   {".TOWN.SC1.abcd-F12", false},  {"TOWN.SC1.abcdEF12", false},
      {".TOWN.SC1.abcdEF12x", false}, {".TOWN.SC1X.abcdEF12", false},
  };
  ScopedTempDir dir;
  for (const auto& c : kNames) writeFile(dir / c.name, {1});
  writeFile(dir / "TOWN.SC1", {2});
  fs::create_directory(dir / ".TOWN.SC1.folderAB");
  fs::create_symlink("TOWN.SC1", dir / ".TOWN.SC1.linkABCD");

  FaultFileSystem system;
  Folder folder(system);
  ASSERT_EQ(folder.open(dir.path()), 0);
  LeftoverTemporaries leftovers;
  const std::string targets[] = {"TOWN.SC1", "TOWN.BAK"};
  EXPECT_TRUE(leftovers.remove(system, folder, targets));
  for (const auto& c : kNames) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(named(dir / c.name), !c.removed);
  }
  EXPECT_TRUE(fs::is_directory(dir / ".TOWN.SC1.folderAB"));
  EXPECT_TRUE(fs::is_symlink(dir / ".TOWN.SC1.linkABCD"));
  EXPECT_TRUE(fs::exists(dir / "TOWN.SC1"));
  // Each name is dealt with once: nothing more to remove.
  EXPECT_FALSE(leftovers.remove(system, folder, targets));
}

// Many targets in one folder, asked for one after another as a run over
// many sceneries asks, cost one listing of it; another folder its own.
TEST(LeftoverTemporaries, ListsEachFolderOnce) {
  ScopedTempDir dir;
  fs::create_directory(dir / "other");
  const std::vector<std::string> sceneries = {"A.SC1", "B.SC1", "C.SC1"};
  for (const std::string& name : sceneries) {
    writeFile(dir / name, {1});
    writeFile(dir / ("." + name + ".leftOver"), {1});
  }
  writeFile(dir / "other" / ".A.SC1.leftOver", {1});

  FaultFileSystem system;
  Folder folder(system);
  ASSERT_EQ(folder.open(dir.path()), 0);
  Folder again(system);
  ASSERT_EQ(again.open((dir / "other" / "..").string()), 0);
  Folder other(system);
  ASSERT_EQ(other.open(dir / "other"), 0);
  LeftoverTemporaries leftovers;
  for (const std::string& name : sceneries) {
    const std::string targets[] = {name};
    EXPECT_TRUE(leftovers.remove(system, name == "B.SC1" ? again : folder, targets));
    EXPECT_TRUE(leftovers.remove(system, other, targets) == (name == "A.SC1"));
  }
  EXPECT_EQ(system.count(FileCall::ListNames), 2u);
  EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"A.SC1", "B.SC1", "C.SC1", "other"}));
  EXPECT_TRUE(fs::is_empty(dir / "other"));
}

// A folder that could not be listed is listed at the next call.
TEST(LeftoverTemporaries, AFailedListingIsTriedAgain) {
  ScopedTempDir dir;
  writeFile(dir / ".TOWN.SC1.leftOver", {1});
  FaultFileSystem system;
  system.add(Fault::failing(FileCall::ListNames, "", 0, EACCES));
  Folder folder(system);
  ASSERT_EQ(folder.open(dir.path()), 0);
  LeftoverTemporaries leftovers;
  const std::string targets[] = {"TOWN.SC1"};
  EXPECT_FALSE(leftovers.remove(system, folder, targets));
  EXPECT_TRUE(named(dir / ".TOWN.SC1.leftOver"));
  EXPECT_TRUE(leftovers.remove(system, folder, targets));
  EXPECT_FALSE(named(dir / ".TOWN.SC1.leftOver"));
}

}  // namespace
}  // namespace files
