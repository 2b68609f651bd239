// The end of a run that wrote its outputs completely: every output put in
// place in one order, so that the scenery's name leads to a whole file, old
// or new, at every instant, and a failure on the way undoes what it can.
#pragma once

#include <span>
#include <string>

#include "files/file_system.h"
#include "files/pending_file.h"

namespace files {

enum class CommitStep { SideOutput, Backup, Replacement, Directory };

struct CommitFailure {
  CommitStep step = CommitStep::SideOutput;
  std::string name;  // the output's target, the backup, or the directory
  int error = 0;
};

// With every output completed: renames each side output (a CUT or MAP file)
// over its name; keeps the file being replaced as `backup` (a name in the
// replacement's folder); renames the replacement over its name; syncs the
// folders of all of them, each through the handle its output opened. When
// a step before the replacement's rename fails, the side outputs' renames
// are undone, so every file is as it was except the older backup, which
// the backup step has replaced; the replacement stays a temporary for its
// owner to remove.
int commitOutputs(FileSystem& system, std::span<PendingFile* const> sideOutputs,
                  PendingFile& replacement, const std::string& backup, CommitFailure& failure);

}  // namespace files
