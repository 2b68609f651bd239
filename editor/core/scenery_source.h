// The scenery file a run edits, held from its open to the end of the run:
// the file a symbolic link at its name leads to, locked so that no second
// run edits it meanwhile, its shape checked before anything is written, and
// its identity kept to be checked again just before the commit. Its folder
// is opened with it, and every later name in it is found through that.
#pragma once

#include <string>

#include "files/file_system.h"
#include "files/folder.h"
#include "files/leftover_temporaries.h"

namespace keldrin {

class ScenerySource {
 public:
  // Leftover temporaries are looked for in the listings `leftovers` keeps.
  ScenerySource(files::FileSystem& system, files::LeftoverTemporaries& leftovers)
      : system_(system), leftovers_(leftovers), folder_(system) {}
  ScenerySource(const ScenerySource&) = delete;
  ScenerySource& operator=(const ScenerySource&) = delete;
  ~ScenerySource();

  // Opens and locks the scenery file of this name and checks its shape;
  // any refusal ends the run with a message naming it.
  void open(const std::string& name);
  // The file edited: the name given, or where the links at it lead.
  const std::string& target() const { return target_; }
  // The folder it lies in, and its name there.
  const files::Folder& folder() const { return folder_; }
  const std::string& nameInFolder() const { return nameInFolder_; }
  // Its backup: beside it and named after it.
  std::string backupName() const;
  const files::FileStatus& status() const { return status_; }
  // A descriptor of the open file for a pass to read; the caller owns it.
  int reader() const;
  // Ends the run unless the file is still the one read, unchanged.
  void checkUnchanged() const;
  // After the run itself replaced or removed a second name of the file,
  // which changes its status: the status read again.
  void rereadStatus();

 private:
  void checkShape() const;
  void removeLeftovers();

  files::FileSystem& system_;
  files::LeftoverTemporaries& leftovers_;
  std::string name_;
  std::string target_;
  files::Folder folder_;
  std::string nameInFolder_;
  int fd_ = -1;
  files::FileStatus status_;
};

// Why the file open at `fd`, of `status`, cannot be edited: the new file's
// 16-bit offsets could not hold it, or its header leads outside it. The
// problem in words, or empty; a failed read leaves its error in `error`.
std::string shapeRefusal(files::FileSystem& system, int fd, const files::FileStatus& status,
                         int& error);

}  // namespace keldrin
