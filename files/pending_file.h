// An output written as a file without a name (O_TMPFILE) in the folder of
// the file it is to become, private to its owner (0600) from its creation,
// named only at its commit and then renamed over its target; a failed,
// abandoned, interrupted or killed run leaves nothing of it. Where there
// are no unnamed files it is written under a fresh temporary name beside
// its target instead, also created 0600, and removed unless committed. Its
// folder is opened once, at the create, and every later name is found
// through it.
#pragma once

#include <string>

#include "files/file_system.h"
#include "files/folder.h"
#include "files/input_file.h"
#include "files/leftover_temporaries.h"
#include "files/output_file.h"

namespace files {

// A file kept under a second name beside its own while the step that
// replaces it may still be undone, so that restore() puts it back.
class KeptName {
 public:
  explicit KeptName(FileSystem& system) : system_(system) {}
  KeptName(const KeptName&) = delete;
  KeptName& operator=(const KeptName&) = delete;
  ~KeptName() { forget(); }

  // Makes the second name of the file at `name`: a link, or a synced copy
  // where the file system refuses one (no hard links, protected links, too
  // many links); a name without a file is noted, to be removed again by
  // restore(). Fails, keeping nothing, where neither can be made: a file
  // that could not be put back is not to be replaced.
  [[nodiscard]] int keep(const Entry& name);
  // The kept file back under its name, or the name removed where there was
  // no file; 0 when the name is as it was before keep(). Should the kept
  // file not go back, it stays under its second name, strandedName().
  [[nodiscard]] int restore();
  // Ends the step for good: the second name removed.
  void forget();
  // A name in the kept file's directory; empty unless restore() failed.
  const std::string& strandedName() const { return stranded_; }

 private:
  FileSystem& system_;
  Entry name_{std::string()};
  Entry second_{std::string()};
  std::string stranded_;
  bool armed_ = false;    // keep() succeeded and neither restore() nor forget() came
  bool existed_ = false;  // a file had the name at keep()
};

class PendingFile {
 public:
  explicit PendingFile(FileSystem& system)
      : system_(system), folder_(system), output_(system), kept_(system) {}
  // One whose creates look for leftover temporaries in the listings the
  // run keeps, `leftovers`, instead of listing the folder each time.
  PendingFile(FileSystem& system, LeftoverTemporaries& leftovers) : PendingFile(system) {
    leftovers_ = &leftovers;
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() { abandon(); }

  // Creates the output to replace `target`. At its completion it gets the
  // mode of the file it replaces when `target` is a regular file, else the
  // mode of a new file (0666 less the umask); until then only its owner
  // may read it. Temporaries of the target's name that a killed run left
  // beside it are removed first: the caller holds the lock of the runs
  // that make them.
  [[nodiscard]] int create(const std::string& target);
  // The same, for the file `name` in `folder`, which it keeps a handle of.
  [[nodiscard]] int create(const Folder& folder, const std::string& name);
  // The same, for a file that is to get the owner, group and mode of
  // `original`, the file it replaces, open already (see keepOwnerAndModeOf):
  // the target's own mode is not looked up.
  [[nodiscard]] int create(const Folder& folder, const std::string& name,
                           const FileStatus& original);
  // A file without a name for the run to read back; it is never committed.
  // Where the file system has no unnamed files, the name it has for a
  // moment is one of a temporary for `forName`, which a later create of
  // that name removes should a kill leave it.
  [[nodiscard]] int createUnnamed(const Folder& folder, const std::string& forName = "unnamed");
  // Gives it the owner, group and permission bits of `original` instead,
  // the owner and group where the process may set them.
  void keepOwnerAndModeOf(const FileStatus& original);
  // The file it replaces, as given to keepOwnerAndModeOf; null without.
  const FileStatus* replacedFile() const { return keepOwner_ ? &original_ : nullptr; }

  OutputFile& output() { return output_; }
  // The target as messages show it: under its folder's path.
  const std::string& target() const { return target_; }
  const Folder& folder() const { return folder_; }
  std::string temporaryName() const { return folder_.shown(temporary_); }
  [[nodiscard]] bool exists() const { return !temporary_.empty() || output_.isOpen(); }
  // Whether it is written without a name until its commit.
  [[nodiscard]] bool unnamed() const { return unnamed_; }

  // Everything written out and forced to stable storage, the mode (and
  // owner) set: ready to be named and renamed. A named temporary is closed.
  [[nodiscard]] int complete();
  // Flushes the file and hands it to `reader`, which reads it from the
  // start and closes it; a temporary name it had is removed at once.
  [[nodiscard]] int handOver(InputFile& reader);
  // Names the completed file (an unnamed one under a temporary name) and
  // renames it over the target. When `undoable`, a file of the target's
  // name is kept under a second temporary name (a link, or a synced copy
  // where links are refused) until forget() or rollBack(); one that cannot
  // be kept is not replaced, and the commit fails with the cause.
  [[nodiscard]] int commit(bool undoable = true);
  // Undoes a commit: the replaced file back under its name, or the name
  // removed where there was none. Where the replaced file cannot go back,
  // it stays under its second name, keptName() (empty otherwise).
  [[nodiscard]] int rollBack();
  std::string keptName() const;
  // Ends a commit for good: the kept file's second name removed.
  void forget();
  // Closes and removes the temporary, unless committed.
  void abandon();

 private:
  // With `original`, the file gets its owner and mode.
  [[nodiscard]] int createIn(const std::string& name, const FileStatus* original = nullptr);
  // The mode the completed file gets: the regular file it replaces keeps
  // its own, else a new file's.
  Permissions modeFor(const std::string& name);
  // Gives the completed unnamed file a temporary name and closes it.
  [[nodiscard]] int nameUnnamed();
  Entry here(const std::string& name) const { return folder_.entry(name); }

  FileSystem& system_;
  Folder folder_;
  OutputFile output_;
  std::string target_;
  // Names in the folder: the target's and the temporary's.
  std::string targetName_;
  std::string temporary_;
  KeptName kept_;  // the replaced file while a commit may be undone
  LeftoverTemporaries ownLeftovers_;
  LeftoverTemporaries* leftovers_ = &ownLeftovers_;
  bool committed_ = false;
  bool unnamed_ = false;
  bool keepOwner_ = false;
  FileStatus original_;
  Permissions mode_ = 0600;
};

// Keeps the file at `name` as `backup`: a second name for it made beside
// it, renamed over `backup`; where the file system has no hard links, a
// synced copy instead. The file at `name` is not touched.
// With `expected`, the file at `name` must be that file (the one a run
// read): one that is not, or a link, is not kept, and kChangedSinceRead
// is returned.
[[nodiscard]] int keepBackup(FileSystem& system, const Entry& name, const Entry& backup,
                             const FileStatus* expected = nullptr);

}  // namespace files
