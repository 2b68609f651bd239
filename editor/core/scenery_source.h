// The scenery file a run edits, held from its open to the end of the run:
// the file a symbolic link at its name leads to, locked so that no second
// run edits it meanwhile, its shape checked before anything is written, and
// its identity kept to be checked again just before the commit.
#pragma once

#include <string>

#include "files/file_system.h"

namespace keldrin {

class ScenerySource {
 public:
  explicit ScenerySource(files::FileSystem& system) : system_(system) {}
  ScenerySource(const ScenerySource&) = delete;
  ScenerySource& operator=(const ScenerySource&) = delete;
  ~ScenerySource();

  // Opens and locks the scenery file of this name and checks its shape;
  // any refusal ends the run with a message naming it.
  void open(const std::string& name);
  // The file edited: the name given, or where the links at it lead.
  const std::string& target() const { return target_; }
  // Its backup: beside it and named after it.
  std::string backupName() const;
  const files::FileStatus& status() const { return status_; }
  // A descriptor of the open file for a pass to read; the caller owns it.
  int reader() const;
  // Ends the run unless the file is still the one read, unchanged.
  void checkUnchanged() const;

 private:
  void checkShape() const;

  files::FileSystem& system_;
  std::string name_;
  std::string target_;
  int fd_ = -1;
  files::FileStatus status_;
};

// Why the file open at `fd`, of `status`, cannot be edited: the new file's
// 16-bit offsets could not hold it, or its header leads outside it. The
// problem in words, or empty; a failed read leaves its error in `error`.
std::string shapeRefusal(files::FileSystem& system, int fd, const files::FileStatus& status,
                         int& error);

}  // namespace keldrin
