// One run without the screen over several sceneries, as a script runs
// it: each edited as a run of its own would edit it, one that cannot be
// edited left as it was and named on standard error while the others go
// on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "builders/scenery_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace scenery::testing {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;
using Snapshot = std::map<std::string, std::vector<std::uint8_t>>;

Snapshot snapshot(const ScopedTempDir& dir) {
  Snapshot files;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = readFile(entry.path());
  return files;
}

ChildOutcome keldrin(const ScopedTempDir& dir, const Arguments& arguments) {
  ChildRun run;
  run.directory = dir.path();
  run.arguments = arguments;
  return runChild(KELDRIN_PATH, run);
}

Arguments with(Arguments arguments, const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// A, B and C, copies of the demo; the broken one as a case makes it.
void writeSceneries(const ScopedTempDir& dir, const std::string& broken) {
  for (const char* name : {"A.SC1", "B.SC1", "C.SC1"}) fs::copy_file(DEMO_SCENERY_PATH, dir / name);
  if (broken == "short") writeFile(dir / "BROKEN.SC1", ByteVector(12, 0x41));
  if (broken == "no markers")
    writeFile(dir / "BROKEN.SC1",
              SceneryBuilder()
                  .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(1, 1)))
                  .build());
  if (broken == "a folder") fs::create_directory(dir / "BROKEN.SC1");
}

TEST(SeveralSceneries, OneRunEditsEachAsARunOfItsOwn) {
  const struct {
    const char* broken;  // how BROKEN.SC1 is
    Arguments options;
  } kCases[] = {
      {"missing", {"--operation=move", "--keep-markers"}},
      {"short", {"--operation=delete", "--map"}},
      {"no markers", {"--operation=reorder", "--dry-run"}},
      {"a folder", {"--operation=move-all", "--from=0:0", "--to=1.5:2"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.broken);
    ScopedTempDir together;
    ScopedTempDir apart;
    writeSceneries(together, c.broken);
    writeSceneries(apart, c.broken);
    const Snapshot before = snapshot(together);
    ChildOutcome all = keldrin(together, with(c.options, {"A", "BROKEN", "B", "C"}));

    std::string screen;
    std::string errors;
    for (const char* name : {"A", "BROKEN", "B", "C"}) {
      ChildOutcome one = keldrin(apart, with(c.options, {name}));
      EXPECT_EQ(one.exitStatus, std::string(name) == "BROKEN" ? 1 : 0) << one.errors;
      screen += one.screen;
      // Among several, a failure names its scenery.
      if (!one.errors.empty())
        errors += "KELDRIN: BROKEN.SC1: " + one.errors.substr(std::string("KELDRIN: ").size());
    }
    EXPECT_EQ(all.exitStatus, 1);
    EXPECT_EQ(all.screen, screen);
    EXPECT_EQ(all.errors, errors);
    EXPECT_TRUE(snapshot(together) == snapshot(apart));
    if (before.count("BROKEN.SC1") != 0) {
      EXPECT_EQ(snapshot(together)["BROKEN.SC1"], before.at("BROKEN.SC1"));
    }
  }
}

// One CUT file pasted into several sceneries, then each put back.
TEST(SeveralSceneries, PastesOneCutFileIntoEachAndUndoesEach) {
  ScopedTempDir dir;
  writeSceneries(dir, "missing");
  const Snapshot before = snapshot(dir);
  ASSERT_EQ(keldrin(dir, {"--operation=copy", "--cut-file=GROUP", "A"}).exitStatus, 0);
  ChildOutcome pasted =
      keldrin(dir, {"--operation=paste", "--cut-file=GROUP", "--key-point=16600:16500", "B", "C"});
  EXPECT_EQ(pasted.exitStatus, 0) << pasted.errors;
  Snapshot after = snapshot(dir);
  EXPECT_EQ(after["B.SC1"], after["C.SC1"]);
  EXPECT_NE(after["B.SC1"], before.at("B.SC1"));
  EXPECT_EQ(after["B.BAK"], before.at("B.SC1"));
  EXPECT_EQ(after["C.BAK"], before.at("C.SC1"));

  ChildOutcome undone = keldrin(dir, {"--undo", "B", "C"});
  EXPECT_EQ(undone.exitStatus, 0) << undone.errors;
  Snapshot back = snapshot(dir);
  for (const char* name : {"B.SC1", "C.SC1"}) EXPECT_EQ(back[name], before.at(name));
}

// What killed runs left beside each scenery goes with the run that holds
// its lock; a scenery another run holds keeps its temporaries.
TEST(SeveralSceneries, RemovesLeftoversOnlyOfTheSceneriesItHolds) {
  ScopedTempDir dir;
  writeSceneries(dir, "missing");
  for (const char* name :
       {".A.SC1.leftOver", ".B.SC1.leftOver", ".B.BAK.leftOver", ".C.BAK.leftOver"})
    writeFile(dir / name, {1});
  int held = ::open((dir / "B.SC1").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  ChildOutcome run = keldrin(dir, {"--operation=move", "--keep-markers", "A", "B", "C"});
  ::close(held);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.errors.find("B.SC1 is being edited by another run"), std::string::npos)
      << run.errors;
  std::vector<std::string> expected{".B.BAK.leftOver", ".B.SC1.leftOver", "A.BAK", "A.SC1",
                                    "B.SC1",           "C.BAK",           "C.SC1"};
  EXPECT_EQ(dir.fileNames(), expected);
}

}  // namespace
}  // namespace scenery::testing
