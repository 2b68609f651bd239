#include "tests/support/editor_harness.h"

#include <filesystem>

#include "editor/control/main_loop.h"

namespace scenery::testing {

EditorHarness::EditorHarness() = default;

bool EditorHarness::exists(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

EditorOutcome EditorHarness::run(const std::vector<std::string>& arguments,
                                 const std::string& keys) {
  ScopedWorkingDirectory inDir(dir_.path());
  keldrin::MemoryTerminal terminal(keys);
  EditorOutcome outcome;
  outcome.status = keldrin::runEditor(terminal, arguments);
  outcome.screen = terminal.screenText();
  outcome.messageLine = terminal.row(24);
  outcome.errorOutput = terminal.errorOutput();
  return outcome;
}

}  // namespace scenery::testing
