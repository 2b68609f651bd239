#include "files/commit.h"

#include <algorithm>
#include <vector>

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
  int error = keepBackup(system, replacement.target(), backup);
  if (error != 0) {
    rollBackAll(sideOutputs);
    return failAt(failure, CommitStep::Backup, backup, error);
  }
  if ((error = replacement.commit(false)) != 0) {
    rollBackAll(sideOutputs);
    return failAt(failure, CommitStep::Replacement, replacement.target(), error);
  }
  std::vector<std::string> directories{directoryOf(replacement.target()), directoryOf(backup)};
  for (PendingFile* output : sideOutputs) {
    output->forget();
    directories.push_back(directoryOf(output->target()));
  }
  std::sort(directories.begin(), directories.end());
  directories.erase(std::unique(directories.begin(), directories.end()), directories.end());
  for (const std::string& directory : directories)
    if ((error = syncDirectory(system, directory)) != 0)
      return failAt(failure, CommitStep::Directory, directory, error);
  return 0;
}

}  // namespace files
