// The scenery file a run edits, held from its open to the end of the run:
// the file a symbolic link at its name leads to, locked so that no second
// run edits it meanwhile, its shape checked before anything is written, and
// its identity kept to be checked again just before the commit. Its folder
// is opened with it, and every later name in it is found through that.
#pragma once

#include <string>

#include "files/file_system.h"
#include "files/folder.h"
#include "files/input_file.h"
#include "files/leftover_temporaries.h"
#include "scenery/layout.h"

namespace keldrin {

class ScenerySource {
 public:
  // Leftover temporaries are looked for in the listings `leftovers` keeps.
  ScenerySource(files::FileSystem& system, files::LeftoverTemporaries& leftovers)
      : system_(system), leftovers_(leftovers), folder_(system), contents_(system) {}
  ScenerySource(const ScenerySource&) = delete;
  ScenerySource& operator=(const ScenerySource&) = delete;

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
  // The open file, read through one buffer from the shape check on: a pass
  // reads it there, so a file that fits the buffer is read from the disk
  // once.
  files::InputFile& contents() { return contents_; }
  // A second descriptor of the open file; the caller owns it.
  int reader() const;
  // Ends the run unless the file is still the one read, unchanged.
  void checkUnchanged() const;
  // After the run itself replaced or removed a second name of the file,
  // which changes its status: the status read again.
  void rereadStatus();

 private:
  void checkShape();
  void removeLeftovers();

  files::FileSystem& system_;
  files::LeftoverTemporaries& leftovers_;
  std::string name_;
  std::string target_;
  files::Folder folder_;
  std::string nameInFolder_;
  // Holds the file's descriptor, and with it the lock.
  files::InputFile contents_;
  files::FileStatus status_;
};

// Why a file of `status` cannot be edited: the new file's 16-bit offsets
// could not hold it, or its header, null when the file is shorter than
// one, leads outside it. The problem in words, or empty.
std::string shapeRefusal(const files::FileStatus& status, const scenery::SceneryHeader* header);
// The same for the file open at `fd`, whose header is read from its start;
// a failed read leaves its error in `error`.
std::string shapeRefusal(files::FileSystem& system, int fd, const files::FileStatus& status,
                         int& error);

}  // namespace keldrin
