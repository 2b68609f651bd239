// A file system that reads the real one and changes nothing in it, for a
// dry run: the files created through it live in memory, named or not, and
// every call that would change a real file or name (a write, a rename, a
// link, a removal, a change of mode or owner) fails with EROFS. An edit run
// over it does all its work, reads, checks and writes included, short of
// putting its outputs in place, and cannot leave a trace on the disk.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/file_system.h"

namespace files {

class DryRunFileSystem final : public FileSystem {
 public:
  explicit DryRunFileSystem(FileSystem& real) : real_(real) {}

  int openForReading(const std::string& path, int& fd) override;
  int createExclusive(const std::string& path, mode_t mode, int& fd) override;
  int createUnnamed(const std::string& directory, mode_t mode, int& fd) override;
  int openDirectory(const std::string& path, int& fd) override;
  int read(int fd, MutableBytes into, std::size_t& done) override;
  int write(int fd, Bytes data, std::size_t& done) override;
  int seek(int fd, off_t offset) override;
  int sync(int fd) override;
  int close(int fd) override;
  int duplicate(int fd, int& copy) override;
  int status(int fd, struct stat& into) override;
  int linkStatus(const std::string& path, struct stat& into) override;
  int readLink(const std::string& path, std::string& target) override;
  int rename(const std::string& from, const std::string& to) override;
  int exchange(const std::string& first, const std::string& second) override;
  int link(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int lock(int fd) override;
  int changeMode(int fd, mode_t mode) override;
  int changeOwner(int fd, uid_t owner, gid_t group) override;
  int randomBytes(MutableBytes into) override;
  std::size_t writeBufferSize() const override { return real_.writeBufferSize(); }

  // How many files in memory still have a name or an open descriptor.
  std::size_t filesInMemory() const;

 private:
  struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    mode_t mode = 0;
    ino_t inode = 0;
  };
  struct OpenFile {
    std::shared_ptr<MemoryFile> file;
    std::size_t position = 0;
  };

  // The memory file open at fd, or null for a descriptor of the real one.
  OpenFile* opened(int fd);
  bool inMemory(const std::string& path) const { return names_.count(path) != 0; }
  int openMemory(std::shared_ptr<MemoryFile> file, int& fd);
  std::shared_ptr<MemoryFile> newFile(mode_t mode);
  void describe(const MemoryFile& file, struct stat& into) const;

  FileSystem& real_;
  std::map<std::string, std::shared_ptr<MemoryFile>> names_;
  std::map<int, OpenFile> open_;
  // Memory descriptors lie far above any the system hands out.
  int nextFd_ = 1 << 30;
  ino_t nextInode_ = 1;
};

}  // namespace files
