#include "editor/control/working_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "editor/screens/screen_frame.h"

namespace keldrin {
namespace {

void showNamedFailure(Run& run, const char* form, const std::string& name, int error) {
  char text[160];
  std::snprintf(text, sizeof text, form, name.c_str());
  showFailure(run.screen, text, error);
}

// 0, or the error number of a failed delete; a missing file is no failure.
int removeIfPresent(const std::string& name) {
  if (::unlink(name.c_str()) == 0 || errno == ENOENT) return 0;
  return errno;
}

// Renames without ever replacing an existing file.
int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: link refuses an existing
  // target just the same.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

[[noreturn]] void failRename(Run& run, const std::string& from, const std::string& to, int error) {
  char text[200];
  std::snprintf(text, sizeof text, "Unable to rename %s to %s : ", from.c_str(), to.c_str());
  showFailure(run.screen, text, error);
  endRun(1);
}

void removeOrFail(Run& run, const std::string& name) {
  if (int error = removeIfPresent(name)) {
    showNamedFailure(run, "Unable to delete %s : ", name, error);
    endRun(1);
  }
}

// A missing file to rename is fine where the file may not exist.
void renameOrFail(Run& run, const std::string& from, const std::string& to, bool mayBeMissing) {
  int error = renameNoReplace(from, to);
  if (error == ENOENT && mayBeMissing) return;
  if (error != 0) failRename(run, from, to, error);
}

// Makes the renames durable: the directory holding the file is synced.
void syncDirectoryOf(Run& run, const std::string& name) {
  std::filesystem::path directory = std::filesystem::path(name).parent_path();
  if (directory.empty()) directory = ".";
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // nothing to sync through; the renames are done
  int result = ::fsync(fd);
  int error = errno;
  ::close(fd);
  if (result != 0 && error != EINVAL && error != EROFS) {
    showNamedFailure(run, "Unable to write directory of %s : ", name, error);
    endRun(1);
  }
}

// The path a name leads to. Symbolic links are followed even when what
// they lead to does not exist yet, since creating the name creates that.
std::filesystem::path resolvedPath(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::path path = fs::absolute(name, ignored);
  for (int hops = 0; hops < 40 && fs::is_symlink(path, ignored); ++hops) {
    fs::path target = fs::read_symlink(path, ignored);
    if (target.empty()) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return fs::weakly_canonical(path, ignored);
}

}  // namespace

void endRun(int status) {
  throw RunEnded{status};
}

FileNames deriveFileNames(const std::string& given) {
  FileNames names;
  names.scenery = given;
  std::size_t dot = given.rfind('.');
  if (dot == std::string::npos) {
    names.base = given;
    names.scenery += ".SC1";
  } else {
    names.base = given.substr(0, dot);
  }
  names.source = names.scenery;
  names.destination = names.base + ".$$$";
  names.intermediate = names.base + ".###";
  names.backup = names.base + ".BAK";
  names.map = names.base + ".MAP";
  return names;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return resolvedPath(a) == resolvedPath(b);
}

void refuseSameFile(Run& run, const std::string& workingFile, const std::string& other) {
  if (!sameFile(workingFile, other)) return;
  char text[200];
  std::snprintf(text, sizeof text, "Unable to use %s : it is the same file as %s",
                workingFile.c_str(), other.c_str());
  showMessage(run.screen, " ");
  run.screen.write(text);
  abortRun(run);
}

void openWorkingFiles(Run& run, const std::string& given) {
  run.names = deriveFileNames(given);
  if (!run.sourceFile.open(run.names.source)) {
    showNamedFailure(run, "Unable to open source file %s : ", run.names.source,
                     run.sourceFile.lastError());
    endRun(1);
  }
  showSourceFileName(run.screen, run.names.source);
  // The destination is created empty and the old file becomes the backup:
  // neither may be the scenery file itself.
  refuseSameFile(run, run.names.destination, run.names.source);
  refuseSameFile(run, run.names.backup, run.names.source);
  if (!run.destinationFile.create(run.names.destination)) {
    showNamedFailure(run, "Unable to open destination file %s : ", run.names.destination,
                     run.destinationFile.lastError());
    endRun(1);
  }
  run.destinationCreated = true;
}

void reopenForPaste(Run& run) {
  run.names.source = run.names.intermediate;
  if (!run.sourceFile.open(run.names.source)) {
    showNamedFailure(run, "Unable to open intermediate file %s : ", run.names.source,
                     run.sourceFile.lastError());
    endRun(1);
  }
  if (!run.destinationFile.create(run.names.destination)) {
    showNamedFailure(run, "Unable to open destination file %s : ", run.names.destination,
                     run.destinationFile.lastError());
    endRun(1);
  }
  run.destinationCreated = true;
  run.names.cut = kTemporaryCutFile;
  if (!run.cutInputFile.open(run.names.cut)) {
    showNamedFailure(run, "Unable to open CUT file %s : ", run.names.cut,
                     run.cutInputFile.lastError());
    endRun(1);
  }
}

void finishFiles(Run& run) {
  FileNames& names = run.names;
  if (!run.reorder) {
    removeOrFail(run, names.backup);
    renameOrFail(run, names.source, names.backup, true);
    renameOrFail(run, names.destination, names.scenery, false);
  } else if (run.operation == OperationCode::Cut) {
    // A stale intermediate file of an abandoned Reorder must not be read
    // in place of this one.
    removeOrFail(run, names.intermediate);
    renameOrFail(run, names.destination, names.intermediate, false);
  } else {
    removeOrFail(run, names.source);
    removeOrFail(run, kTemporaryCutFile);
    names.scenery = names.base + ".SC1";
    removeOrFail(run, names.backup);
    renameOrFail(run, names.scenery, names.backup, true);
    renameOrFail(run, names.destination, names.scenery, false);
  }
  syncDirectoryOf(run, names.destination);
}

void abandonRun(Run& run) {
  run.screen.clear();
  abortRun(run);
}

void abortRun(Run& run) {
  run.sourceFile.close();
  run.destinationFile.discard();
  if (run.isCopyOrCut() && run.cutCreated) {
    run.cutOutputFile.discard();
    ::unlink(run.names.cut.c_str());
  }
  if (run.mapOpen) {
    run.mapFile.discard();
    ::unlink(run.names.map.c_str());
  }
  if (run.destinationCreated) ::unlink(run.names.destination.c_str());
  endRun(1);
}

}  // namespace keldrin
