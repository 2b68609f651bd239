// --undo through the system's own file system, both files held open while
// the names move, as the undo holds them: where there is no exchange in
// one step (Windows) it is the commit's own transaction, and Windows
// replaces no file by one held open elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/scenery_builder.h"
#include "editor/control/undo.h"
#include "files/system_file_system.h"
#include "tests/support/temp_dir.h"

namespace keldrin {
namespace {

using scenery::testing::ByteVector;
using scenery::testing::readFile;
using scenery::testing::SceneryBuilder;
using scenery::testing::ScopedTempDir;
using scenery::testing::writeFile;

TEST(UndoOnSystem, TwiceGivesBackEachFileAndLeavesNothing) {
  ScopedTempDir dir;
  const ByteVector edited = SceneryBuilder().description("edited").build();
  const ByteVector older = SceneryBuilder().description("before the edit").build();
  writeFile(dir / "TOWN.SC1", edited);
  writeFile(dir / "TOWN.BAK", older);

  UndoOutcome first = undoLastEdit(files::systemFileSystem(), dir / "TOWN");
  EXPECT_EQ(first.status, 0) << first.message;
  EXPECT_EQ(readFile(dir / "TOWN.SC1"), older);
  EXPECT_EQ(readFile(dir / "TOWN.BAK"), edited);
  UndoOutcome second = undoLastEdit(files::systemFileSystem(), dir / "TOWN.SC1");
  EXPECT_EQ(second.status, 0) << second.message;
  EXPECT_EQ(readFile(dir / "TOWN.SC1"), edited);
  EXPECT_EQ(readFile(dir / "TOWN.BAK"), older);
  EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"TOWN.BAK", "TOWN.SC1"}));
}

}  // namespace
}  // namespace keldrin
