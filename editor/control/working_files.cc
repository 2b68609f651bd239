#include "editor/control/working_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "editor/core/run_failure.h"
#include "editor/screens/screen_frame.h"
#include "files/file_identity.h"

namespace keldrin {
namespace {

// The name a chain of symbolic links at `name` leads to, written plainly.
std::string resolvedName(files::FileSystem& system, const std::string& name) {
  std::string resolved = name;
  if (files::resolveLinks(system, name, resolved) != 0) resolved = name;
  return std::filesystem::path(resolved).lexically_normal().string();
}

}  // namespace

bool sameFile(files::FileSystem& system, const std::string& a, const std::string& b) {
  std::string first = resolvedName(system, a);
  std::string second = resolvedName(system, b);
  struct stat firstStatus {};
  struct stat secondStatus {};
  // Where both exist, they are one file when they are one inode; else the
  // names they lead to tell, since creating one creates what it leads to.
  if (system.linkStatus(first, firstStatus) == 0 && system.linkStatus(second, secondStatus) == 0)
    return files::FileIdentity::of(firstStatus).sameFile(files::FileIdentity::of(secondStatus));
  return first == second;
}

void refuseSameFile(files::FileSystem& system, const std::string& workingFile,
                    const std::string& other) {
  if (!sameFile(system, workingFile, other)) return;
  char text[200];
  std::snprintf(text, sizeof text, "Unable to use %s : it is the same file as %s",
                workingFile.c_str(), other.c_str());
  throw RunFailure::message(text);
}

void openWorkingFiles(RunContext& run, const std::string& given) {
  FileNames& names = run.plan.names;
  names = deriveFileNames(given);
  run.pass->inputs.openSource(names.source, "source");
  showSourceFileName(run.screen, names.source);
  // The destination is created empty and the old file becomes the backup:
  // neither may be the scenery file itself.
  refuseSameFile(run.files, names.destination, names.source);
  refuseSameFile(run.files, names.backup, names.source);
  run.pass->outputs.createDestination(names.destination);
}

void reopenForPaste(RunContext& run) {
  FileNames& names = run.plan.names;
  run.pass = std::make_unique<Pass>(run.files);
  names.source = names.intermediate;
  run.pass->inputs.openSource(names.source, "intermediate");
  run.pass->outputs.createDestination(names.destination);
  names.cut = kTemporaryCutFile;
  run.pass->inputs.openCut(names.cut);
}

Placement placementOf(const RunPlan& plan) {
  const FileNames& names = plan.names;
  if (!plan.reorder) return {names.scenery, names.backup, {}};
  // A stale intermediate file of an abandoned Reorder must not be read in
  // place of this one.
  if (plan.operation == OperationCode::Cut) return {names.intermediate, {}, {names.intermediate}};
  return {names.base + ".SC1", names.backup, {names.source, kTemporaryCutFile}};
}

}  // namespace keldrin
