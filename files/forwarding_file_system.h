// A file system that passes every call on to another: the base of one that
// changes only a few calls (a dry run's, a test's), which overrides those
// and leaves the rest to the file system below it.
#pragma once

#include "files/file_system.h"

namespace files {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& below) : below_(below) {}

  int openForReading(const Entry& path, int& fd) override {
    return below_.openForReading(path, fd);
  }
  int createExclusive(const Entry& path, Permissions mode, int& fd) override {
    return below_.createExclusive(path, mode, fd);
  }
  int createUnnamed(const Entry& target, Permissions mode, int& fd) override {
    return below_.createUnnamed(target, mode, fd);
  }
  int openDirectory(const Entry& path, int& fd) override { return below_.openDirectory(path, fd); }
  int read(int fd, MutableBytes into, std::size_t& done) override {
    return below_.read(fd, into, done);
  }
  int write(int fd, Bytes data, std::size_t& done) override { return below_.write(fd, data, done); }
  int seek(int fd, std::uint64_t offset) override { return below_.seek(fd, offset); }
  int sync(int fd) override { return below_.sync(fd); }
  int close(int fd) override { return below_.close(fd); }
  int duplicate(int fd, int& copy) override { return below_.duplicate(fd, copy); }
  int status(int fd, FileStatus& into) override { return below_.status(fd, into); }
  int linkStatus(const Entry& path, FileStatus& into) override {
    return below_.linkStatus(path, into);
  }
  int readLink(const Entry& path, std::string& target) override {
    return below_.readLink(path, target);
  }
  int rename(const Entry& from, const Entry& to) override { return below_.rename(from, to); }
  int exchange(const Entry& first, const Entry& second) override {
    return below_.exchange(first, second);
  }
  int link(const Entry& from, const Entry& to) override { return below_.link(from, to); }
  int unlink(const Entry& path) override { return below_.unlink(path); }
  int linkOpenFile(int fd, const Entry& to) override { return below_.linkOpenFile(fd, to); }
  int listNames(const Entry& directory, std::vector<std::string>& names) override {
    return below_.listNames(directory, names);
  }
  Permissions newFilePermissions() override { return below_.newFilePermissions(); }
  int lock(int fd) override { return below_.lock(fd); }
  int changeMode(int fd, Permissions mode) override { return below_.changeMode(fd, mode); }
  int changeOwner(int fd, std::optional<UserId> user, std::optional<GroupId> group) override {
    return below_.changeOwner(fd, user, group);
  }
  int randomBytes(MutableBytes into) override { return below_.randomBytes(into); }
  std::size_t writeBufferSize() const override { return below_.writeBufferSize(); }

 protected:
  FileSystem& below() const { return below_; }

 private:
  FileSystem& below_;
};

}  // namespace files
