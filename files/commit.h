// The end of a run that wrote its outputs completely: every output put in
// place in one order, so that the scenery's name leads to a whole file, old
// or new, at every instant, and a failure on the way undoes what it can.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/pending_file.h"

namespace files {

enum class CommitStep { SideOutput, Backup, Replacement, Directory };

// A name that the undoing of a failed commit could not put back as it was.
struct NotPutBack {
  std::string name;
  // Where the file of that name is now kept; empty where it is not.
  std::string keptAs;
};

struct CommitFailure {
  CommitStep step = CommitStep::SideOutput;
  std::string name;  // the output's target, the backup, or the directory
  int error = 0;
  std::vector<NotPutBack> notPutBack;
  // Whether the outputs are in place all the same: only the sync of a
  // directory, after the replacement's rename, failed.
  [[nodiscard]] bool made() const { return step == CommitStep::Directory; }
};

// With every output completed: renames each side output (a CUT or MAP file)
// over its name; keeps the file being replaced as `backup` (a name in the
// replacement's folder), the older backup kept under a second name
// meanwhile; renames the replacement over its name; syncs the folders of
// all of them, each through the handle its output opened. When a step
// before the replacement's rename fails, every name is put back as it
// was, the older backup's too, and what could not be is listed in the
// failure; the replacement stays a temporary for its owner to remove.
// Once the replacement is renamed, the commit is made: a failed folder
// sync is told, and the other folders are still synced.
[[nodiscard]] int commitOutputs(FileSystem& system, std::span<PendingFile* const> sideOutputs,
                                PendingFile& replacement, const std::string& backup,
                                CommitFailure& failure);

}  // namespace files
