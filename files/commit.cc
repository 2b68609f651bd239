#include "files/commit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "files/folder.h"
#include "files/paths.h"

namespace files {
namespace {

int failAt(CommitFailure& failure, CommitStep step, const std::string& name, int error) {
  failure = {step, name, error};
  return error;
}

void rollBackAll(std::span<PendingFile* const> outputs) {
  for (PendingFile* output : outputs) output->rollBack();
}

}  // namespace

int commitOutputs(FileSystem& system, std::span<PendingFile* const> sideOutputs,
                  PendingFile& replacement, const std::string& backup, CommitFailure& failure) {
  for (std::size_t i = 0; i < sideOutputs.size(); ++i) {
    if (int error = sideOutputs[i]->commit()) {
      rollBackAll(sideOutputs.first(i));
      return failAt(failure, CommitStep::SideOutput, sideOutputs[i]->target(), error);
    }
  }
  const Folder& folder = replacement.folder();
  int error = keepBackup(system, folder.entry(std::string(lastComponent(replacement.target()))),
                         folder.entry(std::string(lastComponent(backup))));
  if (error != 0) {
    rollBackAll(sideOutputs);
    return failAt(failure, CommitStep::Backup, backup, error);
  }
  if ((error = replacement.commit(false)) != 0) {
    rollBackAll(sideOutputs);
    return failAt(failure, CommitStep::Replacement, replacement.target(), error);
  }
  std::vector<const Folder*> folders{&folder};
  for (PendingFile* output : sideOutputs) {
    output->forget();
    const Folder* other = &output->folder();
    auto same = [&](const Folder* seen) { return seen->sameAs(*other); };
    if (std::none_of(folders.begin(), folders.end(), same)) folders.push_back(other);
  }
  for (const Folder* each : folders)
    if ((error = each->sync()) != 0)
      return failAt(failure, CommitStep::Directory, each->path(), error);
  return 0;
}

}  // namespace files
