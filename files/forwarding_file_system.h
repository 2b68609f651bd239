// A file system that passes every call on to another: the base of one that
// changes only a few calls (a dry run's, a test's), which overrides those
// and leaves the rest to the file system below it.
#pragma once

#include "files/file_system.h"

namespace files {

// Each override hands its arguments to the file system below and returns that one's result
// untouched, so a descriptor, a short count or an error number means here what it means there. A
// derived class that hands out descriptors of its own must also override the calls that take one,
// close and duplicate among them, or the file system below is given a number it never issued.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& below) : below_(below) {}

  [[nodiscard]] int openForReading(const Entry& path, int& fd) override {
    return below_.openForReading(path, fd);
  }
  [[nodiscard]] int createExclusive(const Entry& path, Permissions mode, int& fd) override {
    return below_.createExclusive(path, mode, fd);
  }
  [[nodiscard]] int createUnnamed(const Entry& target, Permissions mode, int& fd) override {
    return below_.createUnnamed(target, mode, fd);
  }
  // The dry run leaves this call alone, so its directories are opened below and an Entry built on
  // such a descriptor is valid there.
  [[nodiscard]] int openDirectory(const Entry& path, int& fd) override {
    return below_.openDirectory(path, fd);
  }
  [[nodiscard]] int read(int fd, MutableBytes into, std::size_t& done) override {
    return below_.read(fd, into, done);
  }
  [[nodiscard]] int write(int fd, Bytes data, std::size_t& done) override {
    return below_.write(fd, data, done);
  }
  [[nodiscard]] int seek(int fd, std::uint64_t offset) override { return below_.seek(fd, offset); }
  [[nodiscard]] int sync(int fd) override { return below_.sync(fd); }
  [[nodiscard]] int close(int fd) override { return below_.close(fd); }
  [[nodiscard]] int duplicate(int fd, int& copy) override { return below_.duplicate(fd, copy); }
  [[nodiscard]] int status(int fd, FileStatus& into) override { return below_.status(fd, into); }
  [[nodiscard]] int linkStatus(const Entry& path, FileStatus& into) override {
    return below_.linkStatus(path, into);
  }
  [[nodiscard]] int readLink(const Entry& path, std::string& target) override {
    return below_.readLink(path, target);
  }
  [[nodiscard]] int rename(const Entry& from, const Entry& to) override {
    return below_.rename(from, to);
  }
  [[nodiscard]] int exchange(const Entry& first, const Entry& second) override {
    return below_.exchange(first, second);
  }
  [[nodiscard]] int link(const Entry& from, const Entry& to) override {
    return below_.link(from, to);
  }
  [[nodiscard]] int unlink(const Entry& path) override { return below_.unlink(path); }
  // The descriptor must come from createUnnamed of the same file system below, so overriding one
  // of the pair calls for overriding the other.
  [[nodiscard]] int linkOpenFile(int fd, const Entry& to) override {
    return below_.linkOpenFile(fd, to);
  }
  [[nodiscard]] int listNames(const Entry& directory, std::vector<std::string>& names) override {
    return below_.listNames(directory, names);
  }
  int checkWritable(const Entry& directory) override { return below_.checkWritable(directory); }
  Permissions newFilePermissions() override { return below_.newFilePermissions(); }
  [[nodiscard]] int lock(int fd) override { return below_.lock(fd); }
  [[nodiscard]] int changeMode(int fd, Permissions mode) override {
    return below_.changeMode(fd, mode);
  }
  [[nodiscard]] int changeOwner(int fd, std::optional<UserId> user,
                                std::optional<GroupId> group) override {
    return below_.changeOwner(fd, user, group);
  }
  [[nodiscard]] int randomBytes(MutableBytes into) override { return below_.randomBytes(into); }
  // Not pure in FileSystem, so the compiler would not miss it: without it a 0 from below would be
  // reported as 65536, and pieces meant to be written one by one would be collected.
  std::size_t writeBufferSize() const override { return below_.writeBufferSize(); }

 protected:
  // For an override that handles some cases itself and passes the rest on.
  FileSystem& below() const { return below_; }

 private:
  // Not owned: it must outlive this object.
  FileSystem& below_;
};

}  // namespace files
