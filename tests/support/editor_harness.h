// Runs whole editor runs in-process on a scripted in-memory terminal, on the
// files of a scoped temporary directory, reached through a file system that
// leads the editor's relative names there (the process's working directory
// stays) and can fail chosen calls.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "builders/scenery_builder.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/memory_terminal.h"
#include "tests/support/rooted_file_system.h"
#include "tests/support/temp_dir.h"

namespace scenery::testing {

struct EditorOutcome {
  int status = 0;
  std::string screen;       // the 25 rows at the end
  std::string messageLine;  // row 24
  std::string errorOutput;
  std::string warning;  // after "All done", for the error output
};

class EditorHarness {
 public:
  EditorHarness();

  const ScopedTempDir& dir() const { return dir_; }
  void put(const std::string& name, const ByteVector& bytes) { writeFile(dir_ / name, bytes); }
  ByteVector get(const std::string& name) const { return readFile(dir_ / name); }
  bool exists(const std::string& name) const;
  std::vector<std::string> files() const { return dir_.fileNames(); }
  // Every file call of the runs goes through it; faults added fail the
  // next run's calls. Outputs over it write each piece as it comes.
  FaultFileSystem& fileSystem() { return fileSystem_; }

  // One run with the arguments and the scripted keys.
  EditorOutcome run(const std::vector<std::string>& arguments, const std::string& keys);

 private:
  ScopedTempDir dir_;
  RootedFileSystem rooted_;
  FaultFileSystem fileSystem_;
};

// How many writes the runs so far made to files whose name holds `file`
// before its `creation`-th creation (from 0): the first write of that
// creation in a run of the same keys.
std::size_t writesBeforeCreation(const FaultFileSystem& fileSystem, const std::string& file,
                                 std::size_t creation);

}  // namespace scenery::testing
