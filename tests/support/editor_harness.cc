/*
 * Runs the editor in-process against a temporary directory and gathers what it left on the
 * terminal. The fault layer sits on top of the rooted one, which sits on the system's, so calls
 * are logged and failed before they reach the directory.
 */
#include "tests/support/editor_harness.h"

#include <filesystem>

#include "editor/control/main_loop.h"
#include "files/system_file_system.h"

namespace scenery::testing {

EditorHarness::EditorHarness()
    : rooted_(dir_.path(), files::systemFileSystem()), fileSystem_(rooted_) {}

bool EditorHarness::exists(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

EditorOutcome EditorHarness::run(const std::vector<std::string>& arguments,
                                 const std::string& keys) {
  // Each run gets a fresh terminal, while the files, the faults and the call log carry over from
  // earlier runs.
  keldrin::MemoryTerminal terminal(keys);
  EditorOutcome outcome;
  keldrin::EditorEnd end = keldrin::runEditorToEnd(terminal, fileSystem_, arguments, {true, true});
  outcome.status = end.status;
  outcome.warning = end.warning;
  outcome.screen = terminal.screenText();
  outcome.messageLine = terminal.row(24);
  outcome.errorOutput = terminal.errorOutput();
  return outcome;
}

std::size_t writesBeforeCreation(const FaultFileSystem& fileSystem, const std::string& file,
                                 std::size_t creation) {
  std::size_t writes = 0;
  std::size_t creations = 0;
  for (const FaultFileSystem::LoggedCall& call : fileSystem.log()) {
    if (call.name.find(file) == std::string::npos) continue;
    bool created = call.error == 0 &&
                   (call.call == FileCall::CreateExclusive || call.call == FileCall::CreateUnnamed);
    // Failed creations are not counted. With creation 1, the first success only raises the counter
    // and the second ends the loop.
    if (created && creations++ == creation) break;
    if (call.call == FileCall::Write) ++writes;
  }
  return writes;
}

}  // namespace scenery::testing
