#include "files/commit.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "files/folder.h"
#include "files/paths.h"

namespace files {
namespace {

// Undoes the side outputs' commits, noting each name not put back.
void rollBackAll(std::span<PendingFile* const> outputs, std::vector<NotPutBack>& notPutBack) {
  for (PendingFile* output : outputs)
    if (output->rollBack() != 0) notPutBack.push_back({output->target(), output->keptName()});
}

int failAt(CommitFailure& failure, CommitStep step, const std::string& name, int error,
           std::vector<NotPutBack> notPutBack = {}) {
  failure = {step, name, error, std::move(notPutBack)};
  return error;
}

// The folders of every output, each once; a failed sync is told, the
// others are synced all the same.
int syncFolders(std::span<PendingFile* const> sideOutputs, const Folder& folder,
                CommitFailure& failure) {
  std::vector<const Folder*> folders{&folder};
  for (PendingFile* output : sideOutputs) {
    const Folder* other = &output->folder();
    auto same = [&](const Folder* seen) { return seen->sameAs(*other); };
    if (std::none_of(folders.begin(), folders.end(), same)) folders.push_back(other);
  }
  int first = 0;
  for (const Folder* each : folders) {
    int error = each->sync();
    if (error != 0 && first == 0)
      first = failAt(failure, CommitStep::Directory, each->path(), error);
  }
  return first;
}

}  // namespace

int commitOutputs(FileSystem& system, std::span<PendingFile* const> sideOutputs,
                  PendingFile& replacement, const std::string& backup, CommitFailure& failure) {
  std::vector<NotPutBack> notPutBack;
  for (std::size_t i = 0; i < sideOutputs.size(); ++i) {
    if (int error = sideOutputs[i]->commit()) {
      rollBackAll(sideOutputs.first(i), notPutBack);
      return failAt(failure, CommitStep::SideOutput, sideOutputs[i]->target(), error,
                    std::move(notPutBack));
    }
  }
  const Folder& folder = replacement.folder();
  const Entry backupEntry = folder.entry(std::string(lastComponent(backup)));
  KeptName olderBackup(system);
  int error = olderBackup.keep(backupEntry);
  if (error == 0)
    error = keepBackup(system, folder.entry(std::string(lastComponent(replacement.target()))),
                       backupEntry, replacement.replacedFile());
  if (error != 0) {
    rollBackAll(sideOutputs, notPutBack);
    return failAt(failure, CommitStep::Backup, backup, error, std::move(notPutBack));
  }
  if ((error = replacement.commit(false)) != 0) {
    // The backup is now a second name of the scenery file: the older one
    // goes back first, so that no later run finds the two one file.
    if (olderBackup.restore() != 0) {
      const std::string& kept = olderBackup.strandedName();
      notPutBack.push_back({backup, kept.empty() ? kept : folder.shown(kept)});
    }
    rollBackAll(sideOutputs, notPutBack);
    return failAt(failure, CommitStep::Replacement, replacement.target(), error,
                  std::move(notPutBack));
  }
  olderBackup.forget();
  for (PendingFile* output : sideOutputs) output->forget();
  return syncFolders(sideOutputs, folder, failure);
}

}  // namespace files
