// A directory a run writes in, opened once when the run starts to use it:
// every later name in it is found through this handle, never through the
// folder's path again, so a folder renamed or swapped for a symbolic link
// meanwhile cannot lead the run's renames, links and removals elsewhere.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "files/file_system.h"

namespace files {

class Folder {
 public:
  explicit Folder(FileSystem& system) : system_(system) {}
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() { close(); }

  // Opens the directory at `path`, following the symbolic links in it.
  [[nodiscard]] int open(const std::string& path);
  // The directory `other` holds, through the same handle, which stays open
  // while either holds it: no second descriptor is made.
  [[nodiscard]] int openSameAs(const Folder& other);
  [[nodiscard]] bool isOpen() const { return handle_ != nullptr; }
  void close();

  // The path it was opened by, for messages.
  const std::string& path() const { return path_; }
  // A name (one component) in it.
  Entry entry(std::string name) const { return {fd(), std::move(name)}; }
  // A name in it as messages show it: under the folder's path.
  std::string shown(std::string_view name) const;

  // 0 when the path still leads to the directory opened; kFolderReplaced
  // when it leads to another or to nothing; else the error.
  [[nodiscard]] int checkStillAtPath() const;
  // The directory's status as it was opened: its device and file id say
  // which directory it is.
  const FileStatus& status() const { return status_; }
  // Whether the two are one directory.
  [[nodiscard]] bool sameAs(const Folder& other) const;
  // Forces the directory's entries (its renames) to stable storage.
  [[nodiscard]] int sync() const;

 private:
  // The open directory, closed by the file system that opened it when the
  // last folder holding it lets it go.
  struct Handle {
    Handle(FileSystem& opener, int descriptor) : system(opener), fd(descriptor) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle();
    FileSystem& system;
    int fd;
  };

  int fd() const { return handle_ ? handle_->fd : -1; }

  FileSystem& system_;
  std::string path_;
  std::shared_ptr<const Handle> handle_;
  FileStatus status_;
};

}  // namespace files
