// An edit's commit through the system's own file system, the scenery held
// open and locked meanwhile as a run holds it: on Windows the rename over
// a file held open and the backup's link are the calls most unlike POSIX.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "files/commit.h"
#include "files/folder.h"
#include "files/locked_source.h"
#include "files/pending_file.h"
#include "files/system_file_system.h"

namespace files {
namespace {

namespace fs = std::filesystem;

class CommitFolder : public ::testing::Test {
 protected:
  CommitFolder() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("commit-" + std::to_string(random()));
    fs::create_directory(path_);
  }
  ~CommitFolder() override {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  void put(const std::string& name, const std::string& text) {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  std::string text(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path_))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

  // Writes the new scenery and CUT file and commits them, holding the
  // scenery open and locked.
  int edit(CommitFailure& failure) {
    FileSystem& system = systemFileSystem();
    Folder folder(system);
    if (int error = folder.open(path_.string())) return error;
    int source = -1;
    FileStatus status;
    if (int error = openLocked(system, folder.entry("TOWN.SC1"), source, status)) return error;
    PendingFile scenery(system);
    PendingFile cut(system);
    int error = scenery.create(folder, "TOWN.SC1", status);
    if (error == 0) error = cut.create(folder, "GROUP.CUT");
    for (PendingFile* output : {&scenery, &cut}) {
      const std::string content = output == &scenery ? "new" : "new cut";
      if (error == 0 && !output->output().write(Bytes(
                            reinterpret_cast<const std::uint8_t*>(content.data()), content.size())))
        error = output->output().lastError();
      if (error == 0) error = output->complete();
    }
    PendingFile* sideOutputs[] = {&cut};
    if (error == 0) error = commitOutputs(system, sideOutputs, scenery, "TOWN.BAK", failure);
    EXPECT_EQ(system.close(source), 0);
    return error;
  }

  fs::path path_;
};

TEST_F(CommitFolder, AnEditLeavesTheNewFilesAndTheOldAsBackup) {
  put("TOWN.SC1", "old");
  put("TOWN.BAK", "older");
  put("GROUP.CUT", "old cut");
  CommitFailure failure;
  ASSERT_EQ(edit(failure), 0) << failure.name;
  EXPECT_EQ(text("TOWN.SC1"), "new");
  EXPECT_EQ(text("TOWN.BAK"), "old");
  EXPECT_EQ(text("GROUP.CUT"), "new cut");
  EXPECT_EQ(names(), (std::vector<std::string>{"GROUP.CUT", "TOWN.BAK", "TOWN.SC1"}));
}

// A backup that cannot be made (a folder of its name) fails the commit
// with every file as it was and no temporary left.
TEST_F(CommitFolder, AFailedBackupPutsEverythingBack) {
  put("TOWN.SC1", "old");
  put("GROUP.CUT", "old cut");
  fs::create_directory(path_ / "TOWN.BAK");
  CommitFailure failure;
  EXPECT_NE(edit(failure), 0);
  EXPECT_EQ(failure.step, CommitStep::Backup);
  EXPECT_EQ(text("TOWN.SC1"), "old");
  EXPECT_EQ(text("GROUP.CUT"), "old cut");
  EXPECT_EQ(names(), (std::vector<std::string>{"GROUP.CUT", "TOWN.BAK", "TOWN.SC1"}));
}

}  // namespace
}  // namespace files
