#include "editor/core/pass_inputs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "editor/core/run_failure.h"
#include "tests/control/control_fixture.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/temp_dir.h"

namespace scenery::testing {
namespace {

// A seek that fails ends the run with its own cause, at the site of the
// read it was for, and never reads from wherever the file was.
TEST(PassInputs, AFailedSeekEndsTheRunWithItsCause) {
  const struct {
    const char* name;
    std::function<void(keldrin::PassInputs&)> seek;
    const char* text;
  } kCases[] = {
      {"a section's start", [](keldrin::PassInputs& inputs) { inputs.seekSource(400); },
       "Line 2641, Unable to read source file TOWN.SC1:"},
      {"the description", [](keldrin::PassInputs& inputs) { inputs.readDescription(400); },
       "Line 2584, Unable to read source file TOWN.SC1:"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    writeFile(dir / "TOWN.SC1", markedTown());
    FaultFileSystem system;
    int fd = -1;
    ASSERT_EQ(system.openForReading(dir / "TOWN.SC1", fd), 0);
    files::InputFile file(system);
    file.attachOpened(fd);
    RecordBuffer record;
    keldrin::PassInputs inputs(system, record);
    inputs.readSourceFrom(file, "TOWN.SC1");
    system.add(Fault::failing(FileCall::Seek, "", 0, ESPIPE));
    try {
      c.seek(inputs);
      ADD_FAILURE() << "the seek went unnoticed";
    } catch (const keldrin::RunFailure& failure) {
      EXPECT_EQ(failure.text(), c.text);
      EXPECT_EQ(failure.reason(), std::strerror(ESPIPE));
    }
  }
}

}  // namespace
}  // namespace scenery::testing
