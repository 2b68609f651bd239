#include "editor/control/working_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "editor/core/run_failure.h"
#include "editor/screens/screen_frame.h"

namespace keldrin {
namespace {

// The path a name leads to. Symbolic links are followed even when what
// they lead to does not exist yet, since creating the name creates that.
std::filesystem::path resolvedPath(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::path path = fs::absolute(name, ignored);
  for (int hops = 0; hops < 40 && fs::is_symlink(path, ignored); ++hops) {
    fs::path target = fs::read_symlink(path, ignored);
    if (target.empty()) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return fs::weakly_canonical(path, ignored);
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return resolvedPath(a) == resolvedPath(b);
}

void refuseSameFile(const std::string& workingFile, const std::string& other) {
  if (!sameFile(workingFile, other)) return;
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
  refuseSameFile(names.destination, names.source);
  refuseSameFile(names.backup, names.source);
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
