#include "files/commit.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/files/text_files.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/temp_dir.h"

namespace files {
namespace {

using scenery::testing::Fault;
using scenery::testing::FaultFileSystem;
using scenery::testing::FileCall;
using scenery::testing::readText;
using scenery::testing::ScopedTempDir;
using testing::bytesIn;
using testing::writeText;

// A Cut's outputs: TOWN.SC1 replaced, its older backup replaced, GROUP.CUT
// replaced and a new TOWN.MAP.
class CommitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name : dir.fileNames()) std::filesystem::remove(dir / name);
    writeText(dir / "TOWN.SC1", "old scenery");
    writeText(dir / "TOWN.BAK", "older scenery");
    writeText(dir / "GROUP.CUT", "old cut");
  }

  std::map<std::string, std::string> contents() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : dir.fileNames()) files[name] = readText(dir / name);
    return files;
  }

  // Writes and completes the outputs, then commits them with `fault`
  // added just before; returns the commit's result.
  int commit(FaultFileSystem& system, const Fault* fault, CommitFailure& failure) {
    PendingFile cut(system), map(system), scenery(system);
    const std::pair<PendingFile*, const char*> outputs[] = {
        {&cut, "GROUP.CUT"}, {&map, "TOWN.MAP"}, {&scenery, "TOWN.SC1"}};
    for (auto [output, target] : outputs) {
      EXPECT_EQ(output->create(dir / target), 0);
      std::string text = std::string("new ") + target;
      EXPECT_TRUE(output->output().write(bytesIn(text)));
      EXPECT_EQ(output->complete(), 0);
    }
    if (fault) system.add(*fault);
    std::array<PendingFile*, 2> sides{&cut, &map};
    return commitOutputs(system, sides, scenery, dir / "TOWN.BAK", failure);
  }

  ScopedTempDir dir;
  const std::map<std::string, std::string> before{
      {"GROUP.CUT", "old cut"}, {"TOWN.BAK", "older scenery"}, {"TOWN.SC1", "old scenery"}};
  const std::map<std::string, std::string> after{{"GROUP.CUT", "new GROUP.CUT"},
                                                 {"TOWN.BAK", "old scenery"},
                                                 {"TOWN.MAP", "new TOWN.MAP"},
                                                 {"TOWN.SC1", "new TOWN.SC1"}};
};

TEST_F(CommitFixture, PutsEveryOutputInPlaceInOrder) {
  FaultFileSystem system;
  CommitFailure failure;
  std::size_t start = 0;
  {
    Fault mark = Fault::before(FileCall::Link, "", 0, [&] { start = system.log().size(); });
    ASSERT_EQ(commit(system, &mark, failure), 0);
  }
  EXPECT_EQ(contents(), after);
  // From the first link on: the CUT and MAP renamed (the old CUT kept under
  // a second name until the end), the older backup kept likewise, the
  // backup linked and renamed, the scenery renamed, the second names
  // removed, the directory synced.
  std::vector<std::string> steps;
  for (std::size_t i = start - 1; i < system.log().size(); ++i) {
    const auto& call = system.log()[i];
    std::string name = std::filesystem::path(call.name).filename();
    std::string other = std::filesystem::path(call.other).filename();
    if (call.call == FileCall::Rename) steps.push_back("rename to " + other);
    if (call.call == FileCall::Link) steps.push_back("link " + name);
    if (call.call == FileCall::Sync) steps.push_back("sync");
  }
  EXPECT_EQ(steps,
            (std::vector<std::string>{"link GROUP.CUT", "rename to GROUP.CUT", "link TOWN.MAP",
                                      "rename to TOWN.MAP", "link TOWN.BAK", "link TOWN.SC1",
                                      "rename to TOWN.BAK", "rename to TOWN.SC1", "sync"}));
}

// Each call of the commit failing in turn: before the scenery's rename
// every file is as it was, the older backup too; after it, all are new.
TEST_F(CommitFixture, AFailureAtEachStepUndoesTheSideOutputs) {
  std::size_t calls = 0;
  {
    FaultFileSystem system;
    CommitFailure failure;
    std::size_t start = 0;
    Fault mark = Fault::before(std::nullopt, "", 0, [&] { start = system.log().size(); });
    ASSERT_EQ(commit(system, &mark, failure), 0);
    calls = system.log().size() - start + 1;
    SetUp();
  }
  for (std::size_t k = 0; k < calls; ++k) {
    SCOPED_TRACE("call " + std::to_string(k));
    FaultFileSystem system;
    CommitFailure failure;
    Fault fault = Fault::failing(std::nullopt, "", k, EIO);
    int result = commit(system, &fault, failure);
    auto files = contents();
    bool unlinkFailed = std::any_of(system.log().begin(), system.log().end(), [](const auto& call) {
      return call.call == FileCall::Unlink && call.error == EIO;
    });
    if (unlinkFailed) {
      // A second name not removed stays as a hidden temporary.
      std::erase_if(files, [](const auto& file) { return file.first.starts_with('.'); });
    }
    EXPECT_TRUE(failure.notPutBack.empty());
    if (result == 0 || failure.made()) {
      EXPECT_EQ(files, after);
    } else {
      EXPECT_EQ(files, before);
      // The backup is never left a second name of the scenery file.
      EXPECT_NE(std::filesystem::hard_link_count(dir / "TOWN.SC1"), 2u);
    }
    SetUp();
  }
}

// Where the undoing fails too, the failure names each file not put back
// and where the file it replaced is kept: nothing is lost.
TEST_F(CommitFixture, AFailedUndoingNamesWhatItCouldNotPutBack) {
  FaultFileSystem system;
  CommitFailure failure;
  // The second rename of each name: the scenery's own, and the undoing's.
  system.add(Fault::failing(FileCall::Rename, "TOWN.BAK", 1, EIO));
  system.add(Fault::failing(FileCall::Rename, "GROUP.CUT", 1, EIO));
  Fault replacement = Fault::failing(FileCall::Rename, "TOWN.SC1", 1, EBUSY);
  ASSERT_EQ(commit(system, &replacement, failure), EBUSY);
  EXPECT_EQ(failure.step, CommitStep::Replacement);
  ASSERT_EQ(failure.notPutBack.size(), 2u);
  EXPECT_EQ(failure.notPutBack[0].name, dir / "TOWN.BAK");
  EXPECT_EQ(failure.notPutBack[1].name, dir / "GROUP.CUT");
  std::map<std::string, std::string> expected{
      {"GROUP.CUT", "new GROUP.CUT"}, {"TOWN.BAK", "old scenery"}, {"TOWN.SC1", "old scenery"}};
  for (const NotPutBack& name : failure.notPutBack) {
    std::string kept = std::filesystem::path(name.keptAs).filename();
    ASSERT_FALSE(kept.empty());
    expected[kept] = before.at(std::filesystem::path(name.name).filename());
  }
  EXPECT_EQ(contents(), expected);
}

// Killed at each call of the commit, the scenery's name leads to the whole
// old or the whole new file, and the other names to a whole file each.
TEST_F(CommitFixture, AKillAtEachStepLeavesWholeFiles) {
  for (std::size_t k = 0;; ++k) {
    SCOPED_TRACE("killed at call " + std::to_string(k));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultFileSystem system;
      CommitFailure failure;
      Fault fault = Fault::killing(std::nullopt, "", k);
      ::_exit(commit(system, &fault, failure) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    auto files = contents();
    std::erase_if(files, [](const auto& file) { return file.first.starts_with('.'); });
    EXPECT_TRUE(files.at("TOWN.SC1") == "old scenery" || files.at("TOWN.SC1") == "new TOWN.SC1");
    EXPECT_TRUE(files.at("TOWN.BAK") == "older scenery" || files.at("TOWN.BAK") == "old scenery");
    EXPECT_TRUE(files.at("GROUP.CUT") == "old cut" || files.at("GROUP.CUT") == "new GROUP.CUT");
    if (files.at("TOWN.SC1") == "new TOWN.SC1") {
      EXPECT_EQ(files.at("TOWN.BAK"), "old scenery");
    }
    bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (finished) {
      EXPECT_EQ(files, after);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    SetUp();
  }
}

}  // namespace
}  // namespace files
