// --undo through the system's own file system, both files held open while
// the names move, as the undo holds them: where there is no exchange in
// one step (Windows) it is the commit's own transaction, and Windows
// replaces no file by one held open elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "builders/scenery_builder.h"
#include "editor/control/undo.h"
#include "files/system_file_system.h"

namespace keldrin {
namespace {

namespace fs = std::filesystem;
using scenery::testing::ByteVector;
using scenery::testing::SceneryBuilder;

void put(const fs::path& path, const ByteVector& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

ByteVector bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(UndoOnSystem, TwiceGivesBackEachFileAndLeavesNothing) {
  std::random_device random;
  const fs::path dir = fs::temp_directory_path() / ("undo-" + std::to_string(random()));
  fs::create_directory(dir);
  const ByteVector edited = SceneryBuilder().description("edited").build();
  const ByteVector older = SceneryBuilder().description("before the edit").build();
  put(dir / "TOWN.SC1", edited);
  put(dir / "TOWN.BAK", older);

  UndoOutcome first = undoLastEdit(files::systemFileSystem(), (dir / "TOWN").string());
  EXPECT_EQ(first.status, 0) << first.message;
  EXPECT_EQ(bytesOf(dir / "TOWN.SC1"), older);
  EXPECT_EQ(bytesOf(dir / "TOWN.BAK"), edited);
  UndoOutcome second = undoLastEdit(files::systemFileSystem(), (dir / "TOWN.SC1").string());
  EXPECT_EQ(second.status, 0) << second.message;
  EXPECT_EQ(bytesOf(dir / "TOWN.SC1"), edited);
  EXPECT_EQ(bytesOf(dir / "TOWN.BAK"), older);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace keldrin
