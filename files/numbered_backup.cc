#include "files/numbered_backup.h"

#include <cerrno>
#include <charconv>

#include "files/errors.h"
#include "files/pending_file.h"

namespace files {
namespace {

// NAME and .BAK of "NAME.BAK"; a backup without an extension has none.
std::pair<std::string, std::string> stemAndExtension(const std::string& backup) {
  std::size_t dot = backup.rfind('.');
  if (dot == std::string::npos || dot == 0) return {backup, ""};
  return {backup.substr(0, dot), backup.substr(dot)};
}

// The N of NAME.~N~.BAK, if `name` is one.
std::optional<unsigned long long> backupNumber(const std::string& name, const std::string& stem,
                                               const std::string& extension) {
  std::string head = stem + ".~";
  std::string tail = "~" + extension;
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return std::nullopt;
  const char* first = name.data() + head.size();
  const char* last = name.data() + name.size() - tail.size();
  if (*first == '0') return std::nullopt;
  unsigned long long number = 0;
  auto [stop, error] = std::from_chars(first, last, number);
  if (error != std::errc() || stop != last) return std::nullopt;
  return number;
}

// The same file, unwritten; its status time may have moved, as a rename
// moves it (the commit keeps the older backup under a second name
// meanwhile).
bool sameVersion(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.fileId == b.fileId && a.size == b.size &&
         a.modifiedNanoseconds == b.modifiedNanoseconds;
}

}  // namespace

std::string numberedBackupName(const std::string& backup, unsigned long long number) {
  auto [stem, extension] = stemAndExtension(backup);
  return stem + ".~" + std::to_string(number) + "~" + extension;
}

unsigned long long nextBackupNumber(const std::vector<std::string>& names,
                                    const std::string& backup) {
  auto [stem, extension] = stemAndExtension(backup);
  unsigned long long highest = 0;
  for (const std::string& name : names)
    if (std::optional<unsigned long long> number = backupNumber(name, stem, extension))
      if (*number > highest && *number < ~0ULL) highest = *number;
  return highest + 1;
}

NumberedBackup::~NumberedBackup() {
  if (made_.empty()) return;
  FileStatus now;
  if (system_.linkStatus(folder_.entry(backup_), now) == 0 && sameVersion(now, backupStatus_))
    ignoreError(system_.unlink(folder_.entry(made_)));  // a spare name of the backup
}

int NumberedBackup::make(const std::string& backup, std::string& made) {
  made.clear();
  FileStatus status;
  int error = system_.linkStatus(folder_.entry(backup), status);
  if (error == ENOENT) return 0;
  if (error != 0) return error;
  std::vector<std::string> names;
  if ((error = system_.listNames(folder_.entry("."), names)) != 0) return error;
  made = numberedBackupName(backup, nextBackupNumber(names, backup));
  if ((error = keepBackup(system_, folder_.entry(backup), folder_.entry(made))) != 0) return error;
  backup_ = backup;
  made_ = made;
  // The version the numbered name holds; a link changes its status time.
  if ((error = system_.linkStatus(folder_.entry(backup), backupStatus_)) != 0) {
    ignoreError(system_.unlink(folder_.entry(made)));  // the name just made
    made_.clear();
  }
  return error;
}

}  // namespace files
