// A file system that reads the real one and changes nothing in it, for a
// dry run: the files created through it live in memory, named or not, and
// every call that would change a real file or name (a write, a rename, a
// link, a removal, a change of mode or owner) fails with EROFS. An edit run
// over it does all its work, reads, checks and writes included, short of
// putting its outputs in place, and cannot leave a trace on the disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/forwarding_file_system.h"

namespace files {

class DryRunFileSystem final : public ForwardingFileSystem {
 public:
  explicit DryRunFileSystem(FileSystem& real) : ForwardingFileSystem(real) {}

  [[nodiscard]] int openForReading(const Entry& path, int& fd) override;
  [[nodiscard]] int createExclusive(const Entry& path, Permissions mode, int& fd) override;
  [[nodiscard]] int createUnnamed(const Entry& target, Permissions mode, int& fd) override;
  [[nodiscard]] int read(int fd, MutableBytes into, std::size_t& done) override;
  [[nodiscard]] int write(int fd, Bytes data, std::size_t& done) override;
  [[nodiscard]] int seek(int fd, std::uint64_t offset) override;
  [[nodiscard]] int sync(int fd) override;
  [[nodiscard]] int close(int fd) override;
  [[nodiscard]] int duplicate(int fd, int& copy) override;
  [[nodiscard]] int status(int fd, FileStatus& into) override;
  [[nodiscard]] int linkStatus(const Entry& path, FileStatus& into) override;
  [[nodiscard]] int readLink(const Entry& path, std::string& target) override;
  [[nodiscard]] int rename(const Entry& from, const Entry& to) override;
  [[nodiscard]] int exchange(const Entry& first, const Entry& second) override;
  [[nodiscard]] int link(const Entry& from, const Entry& to) override;
  [[nodiscard]] int unlink(const Entry& path) override;
  [[nodiscard]] int linkOpenFile(int fd, const Entry& to) override;
  [[nodiscard]] int lock(int fd) override;
  [[nodiscard]] int changeMode(int fd, Permissions mode) override;
  [[nodiscard]] int changeOwner(int fd, std::optional<UserId> user,
                                std::optional<GroupId> group) override;

 private:
  struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    Permissions mode = 0;
    std::uint64_t fileId = 0;
  };
  struct OpenFile {
    std::shared_ptr<MemoryFile> file;
    std::size_t position = 0;
  };

  // The memory file open at fd, or null for a descriptor of the real one.
  OpenFile* opened(int fd);
  // A name in memory: the directory it was given in, and the name there.
  using Key = std::pair<int, std::string>;
  static Key keyOf(const Entry& entry) { return {entry.directory, entry.name}; }
  [[nodiscard]] bool inMemory(const Entry& path) const { return names_.count(keyOf(path)) != 0; }
  [[nodiscard]] int openMemory(std::shared_ptr<MemoryFile> file, int& fd);
  std::shared_ptr<MemoryFile> newFile(Permissions mode);
  void describe(const MemoryFile& file, FileStatus& into) const;

  std::map<Key, std::shared_ptr<MemoryFile>> names_;
  std::map<int, OpenFile> open_;
  // Memory descriptors lie far above any the system hands out.
  int nextFd_ = 1 << 30;
  std::uint64_t nextFileId_ = 1;
};

}  // namespace files
