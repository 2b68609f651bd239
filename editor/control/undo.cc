#include "editor/control/undo.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "editor/control/working_files.h"
#include "editor/core/run_failure.h"
#include "editor/core/scenery_source.h"
#include "files/errors.h"
#include "files/file_identity.h"
#include "files/folder.h"
#include "files/held_backup.h"
#include "files/input_file.h"
#include "files/locked_source.h"
#include "files/paths.h"
#include "files/pending_file.h"
#include "scenery/file_names.h"
#include "scenery/layout.h"

namespace keldrin {
namespace {

// A descriptor closed when the undo ends; the scenery's lock goes with it.
class OpenFile {
 public:
  explicit OpenFile(files::FileSystem& system) : system_(system) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { close(); }

  void close() {
    if (fd >= 0) files::ignoreError(system_.close(fd));  // only read and locked
    fd = -1;
  }

  int fd = -1;
  files::FileStatus status;

 private:
  files::FileSystem& system_;
};

UndoOutcome refused(std::string text) {
  return {command_line::kExitFailure, std::move(text), {}};
}

UndoOutcome failed(const std::string& text, int error) {
  return {command_line::kExitFailure, text + ": " + files::errorText(error), {}};
}

// Refuses a file that is not shaped like a scenery file the editor would
// edit; empty when it is.
std::optional<UndoOutcome> refuseUnlessScenery(files::FileSystem& system, const OpenFile& file,
                                               const std::string& name) {
  if (file.status.size < scenery::kHeaderSize)
    return refused(name + " is not a scenery file (shorter than its header); nothing changed");
  int error = 0;
  std::string problem = shapeRefusal(system, file.fd, file.status, error);
  if (error != 0) return failed("cannot read " + name, error);
  if (!problem.empty())
    return refused(name + " is not a scenery file (" + problem + "); nothing changed");
  return std::nullopt;
}

// Opens the backup, which must be a regular file of its own name.
std::optional<UndoOutcome> openBackup(files::FileSystem& system, const files::Entry& entry,
                                      const std::string& backup, const std::string& scenery,
                                      OpenFile& file) {
  files::FileStatus named;
  int error = system.linkStatus(entry, named);
  if (error == ENOENT) return refused("no backup " + backup + " to put back for " + scenery);
  if (error != 0) return failed("cannot open " + backup, error);
  if (named.isSymbolicLink())
    return refused(backup + " is a symbolic link, not a backup; nothing changed");
  if ((error = files::openRegularFile(system, entry, file.fd, file.status)) != 0)
    return failed("cannot open " + backup, error);
  return std::nullopt;
}

// Where the system cannot exchange two names in one step: the backup held
// under its fixed hidden name (files/held_backup.h), the scenery's file
// given the backup's name (the edit's backup step), then the held file
// renamed over the scenery's name, which so leads to a whole file
// throughout. Killed at any step, the run leaves both files under names
// the next run recognises; a failure puts every name back as it was.
UndoOutcome exchangeByTransaction(files::FileSystem& system, const files::Folder& folder,
                                  const files::Entry& sceneryEntry, const files::Entry& backup,
                                  const std::string& scenery) {
  const files::Entry held = folder.entry(files::heldBackupName(backup.name));
  // What is left there after the put-back of a killed undo's is not its.
  files::FileStatus inTheWay;
  int found = system.linkStatus(held, inTheWay);
  if (found == 0)
    return refused(folder.shown(held.name) + " is in the way of the undo; nothing changed");
  if (found != ENOENT) return failed("cannot undo " + scenery, found);
  if (int error = files::keepBackup(system, backup, held))
    return failed("cannot undo " + scenery, error);
  if (int error = files::keepBackup(system, sceneryEntry, backup)) {
    files::ignoreError(system.unlink(held));  // a second name of the backup
    return failed("cannot undo " + scenery, error);
  }
  if (int error = system.rename(held, sceneryEntry)) {
    if (system.rename(held, backup) != 0)
      return failed("cannot undo " + scenery + "; the backup is kept as " + folder.shown(held.name),
                    error);
    return failed("cannot undo " + scenery, error);
  }
  return {};
}

bool noExchangeHere(int error) {
  return error == ENOSYS || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP;
}

}  // namespace

UndoOutcome undoLastEdit(files::FileSystem& system, const std::string& given) {
  std::string scenery;
  if (int error = files::resolveLinks(system, scenery::sceneryFileName(given), scenery))
    return failed("cannot undo " + given, error);
  const std::string backup = scenery::backupFileName(scenery);
  // Every name from here on is found through the folder opened once.
  files::Folder folder(system);
  if (int error = folder.open(files::directoryOf(scenery)))
    return failed("cannot undo " + scenery, error);
  const files::Entry sceneryEntry = folder.entry(std::string(files::lastComponent(scenery)));
  const files::Entry backupEntry = folder.entry(std::string(files::lastComponent(backup)));

  OpenFile current(system);
  int error = files::openLocked(system, sceneryEntry, current.fd, current.status);
  if (error == EWOULDBLOCK)
    return refused(scenery + " is being edited by another run; nothing changed");
  if (error != 0) return failed("cannot undo " + scenery, error);
  bool putBack = false;
  if ((error = files::putBackHeldBackup(system, folder, backupEntry.name, putBack)) != 0)
    return failed("cannot undo " + scenery + "; an earlier undo holds its backup as " +
                      folder.shown(files::heldBackupName(backupEntry.name)),
                  error);
  OpenFile previous(system);
  if (auto refusal = openBackup(system, backupEntry, backup, scenery, previous)) return *refusal;
  if (files::FileIdentity::of(current.status).sameFile(files::FileIdentity::of(previous.status)))
    return refused(interruptedRunNotice(scenery) + ", and " + backup +
                   " is the same file; nothing to undo");
  if (auto refusal = refuseUnlessScenery(system, current, scenery)) return *refusal;
  if (auto refusal = refuseUnlessScenery(system, previous, backup)) return *refusal;
  // The backup was only read. It is closed before the names move: Windows
  // replaces no file by one that is held open elsewhere.
  previous.close();

  error = system.exchange(sceneryEntry, backupEntry);
  if (noExchangeHere(error)) {
    UndoOutcome outcome = exchangeByTransaction(system, folder, sceneryEntry, backupEntry, scenery);
    if (outcome.status != 0) return outcome;
    error = 0;
  }
  if (error != 0) return failed("cannot undo " + scenery, error);
  const std::string done = scenery + " and " + backup + " exchanged";
  // The exchange is made: a folder not synced is told, and is no failure,
  // since a second undo would exchange the files back.
  if ((error = folder.sync()) != 0)
    return {command_line::kExitSuccess, done, madeButNotSynced(done, "", error)};
  return {command_line::kExitSuccess, done, {}};
}

}  // namespace keldrin
