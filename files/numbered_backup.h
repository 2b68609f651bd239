// Numbered backups, as `cp --backup=numbered` keeps them: before an edit's
// commit replaces NAME.BAK, the existing backup gets a second name,
// NAME.~N~.BAK with N one more than the highest present, so every earlier
// version stays. The second name is a hard link, or a synced copy where
// the file system has none; NAME.BAK itself is not touched.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/folder.h"

namespace files {

// "TOWN.~3~.BAK" for backup "TOWN.BAK" and number 3.
std::string numberedBackupName(const std::string& backup, unsigned long long number);
// One more than the highest N of the names NAME.~N~.BAK among `names`, 1
// when there is none.
unsigned long long nextBackupNumber(const std::vector<std::string>& names,
                                    const std::string& backup);

// The numbered name made for one commit. Unless kept, it goes again when
// the object does, as long as NAME.BAK is still the file it named, so a
// failed commit leaves every file as it was; once the commit has replaced
// NAME.BAK the numbered name holds the only earlier version, and stays.
class NumberedBackup {
 public:
  NumberedBackup(FileSystem& system, const Folder& folder) : system_(system), folder_(folder) {}
  NumberedBackup(const NumberedBackup&) = delete;
  NumberedBackup& operator=(const NumberedBackup&) = delete;
  ~NumberedBackup();

  // Gives `backup` (a name in the folder) its numbered name; nothing to do
  // when it does not exist. `made` is the name given, or empty.
  [[nodiscard]] int make(const std::string& backup, std::string& made);
  // The commit is done: the numbered name stays.
  void keep() { made_.clear(); }

 private:
  FileSystem& system_;
  const Folder& folder_;
  std::string backup_;
  std::string made_;
  FileStatus backupStatus_;  // NAME.BAK once its numbered name was made
};

}  // namespace files
