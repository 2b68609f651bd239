#include "editor/control/working_files.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "editor/core/run_failure.h"
#include "editor/screens/screen_frame.h"
#include "files/file_identity.h"
#include "files/held_backup.h"
#include "files/numbered_backup.h"
#include "files/paths.h"
#include "scenery/shown_text.h"

namespace keldrin {
namespace {

// The name a chain of symbolic links at `name` leads to, written plainly.
std::string resolvedName(files::FileSystem& system, const std::string& name) {
  std::string resolved = name;
  if (files::resolveLinks(system, name, resolved) != 0) resolved = name;
  return std::filesystem::path(resolved).lexically_normal().string();
}

// Where the backup lies beside the open scenery as no link: whether it is a
// second name of the scenery, found with one look through the folder; empty
// where a link at its name (or a failed look) leaves it to the names.
std::optional<bool> backupIsSecondName(RunContext& run) {
  const ScenerySource& source = run.source;
  const std::string backup(files::lastComponent(run.plan.names.backup));
  if (backup == source.nameInFolder()) return std::nullopt;
  files::FileStatus status;
  int error = run.files.linkStatus(source.folder().entry(backup), status);
  if (error == ENOENT) return false;
  if (error != 0 || status.isSymbolicLink()) return std::nullopt;
  return files::FileIdentity::of(status).sameFile(files::FileIdentity::of(source.status()));
}

}  // namespace

bool sameFile(files::FileSystem& system, const std::string& a, const std::string& b) {
  std::string first = resolvedName(system, a);
  std::string second = resolvedName(system, b);
  files::FileStatus firstStatus;
  files::FileStatus secondStatus;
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

bool secondNameOf(files::FileSystem& system, const std::string& name, const std::string& other) {
  if (resolvedName(system, name) == resolvedName(system, other)) return false;
  files::FileStatus first;
  files::FileStatus second;
  return system.linkStatus(resolvedName(system, name), first) == 0 &&
         system.linkStatus(resolvedName(system, other), second) == 0 &&
         files::FileIdentity::of(first).sameFile(files::FileIdentity::of(second));
}

std::string interruptedRunNotice(const std::string& scenery) {
  return "an earlier run was interrupted; " + scenery + " is whole";
}

namespace {

// The backup that an undo killed before its last rename holds hidden goes
// back first: the commit would replace the backup, and a later put-back
// the new one. A file system on which no name can change (a dry run's, or
// one mounted read-only, where the commit fails anyway) is left as it is.
void putBackHeldBackup(RunContext& run) {
  const files::Folder& folder = run.source.folder();
  const std::string backup(files::lastComponent(run.source.backupName()));
  bool putBack = false;
  int error = files::putBackHeldBackup(run.files, folder, backup, putBack);
  if (error == EROFS) return;
  if (error != 0)
    throw RunFailure::withReason("Unable to put back " +
                                     folder.shown(files::heldBackupName(backup)) + " as " +
                                     folder.shown(backup) + " : ",
                                 error);
  if (!putBack) return;
  // The backup may have been a second name of the scenery file.
  run.source.rereadStatus();
  run.warning = interruptedRunNotice(run.plan.names.scenery);
}

}  // namespace

void openWorkingFiles(RunContext& run, const std::string& given) {
  FileNames& names = run.plan.names;
  names = deriveFileNames(given);
  run.source.open(names.scenery);
  putBackHeldBackup(run);
  names.backup = run.source.backupName();
  // The old file becomes the backup: that may not be the scenery itself.
  // A backup that is a second name of it is what a run killed between its
  // backup and its last rename leaves: the scenery is whole, and the
  // commit makes the backup anew.
  std::optional<bool> secondName = backupIsSecondName(run);
  if (secondName ? *secondName : secondNameOf(run.files, names.backup, names.scenery))
    run.warning = interruptedRunNotice(names.scenery);
  else if (!secondName)
    refuseSameFile(run.files, names.backup, names.scenery);
  run.pass->inputs.readSourceFrom(run.source.contents(), names.scenery);
  showSourceFileName(run.screen, scenery::shownText(names.scenery));
  run.pass->outputs.createDestination(run.source.folder(), run.source.nameInFolder(), names.scenery,
                                      run.source.status());
}

void reopenForPaste(RunContext& run) {
  const FileNames& names = run.plan.names;
  run.firstPass = std::move(run.pass);
  run.pass = std::make_unique<Pass>(run.files, run.leftovers, run.record);
  run.firstPass->outputs.passOn(run.pass->inputs, names.scenery);
  run.pass->outputs.createDestination(run.source.folder(), run.source.nameInFolder(), names.scenery,
                                      run.source.status());
}

namespace {

// Before the commit replaces the backup: the existing one under its
// numbered name.
void keepNumberedBackup(RunContext& run, files::NumberedBackup& numbered) {
  std::string backup(files::lastComponent(run.plan.names.backup));
  std::string made;
  if (int error = numbered.make(backup, made))
    throw RunFailure::withReason(
        "Unable to keep a numbered backup of " + run.source.folder().shown(backup) + " : ", error);
}

}  // namespace

void commitRun(RunContext& run) {
  PassOutputs& outputs = run.pass->outputs;
  outputs.complete();
  PassOutputs* earlier = run.firstPass ? &run.firstPass->outputs : nullptr;
  outputs.checkFolders(earlier);
  run.source.checkUnchanged();
  files::NumberedBackup numbered(run.files, run.source.folder());
  if (run.plan.backup == BackupStyle::Numbered) keepNumberedBackup(run, numbered);
  std::string unfinished = outputs.commit(run.plan.names.backup, earlier);
  if (!unfinished.empty()) run.warning += (run.warning.empty() ? "" : "; ") + unfinished;
  numbered.keep();
}

}  // namespace keldrin
