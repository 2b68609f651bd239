#include "files/dry_run_file_system.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace files {

DryRunFileSystem::OpenFile* DryRunFileSystem::opened(int fd) {
  auto found = open_.find(fd);
  return found == open_.end() ? nullptr : &found->second;
}

int DryRunFileSystem::openMemory(std::shared_ptr<MemoryFile> file, int& fd) {
  fd = nextFd_++;
  open_[fd] = OpenFile{std::move(file), 0};
  return 0;
}

std::shared_ptr<DryRunFileSystem::MemoryFile> DryRunFileSystem::newFile(mode_t mode) {
  auto file = std::make_shared<MemoryFile>();
  file->mode = mode & 07777;
  file->inode = nextInode_++;
  return file;
}

void DryRunFileSystem::describe(const MemoryFile& file, struct stat& into) const {
  into = {};
  into.st_mode = S_IFREG | file.mode;
  into.st_size = static_cast<off_t>(file.bytes.size());
  into.st_nlink = 1;
  // No device of the system has this number, so a memory file is never
  // taken for a real one.
  into.st_dev = static_cast<dev_t>(-1);
  into.st_ino = file.inode;
}

int DryRunFileSystem::openForReading(const std::string& path, int& fd) {
  auto named = names_.find(path);
  if (named == names_.end()) return real_.openForReading(path, fd);
  return openMemory(named->second, fd);
}

int DryRunFileSystem::createExclusive(const std::string& path, mode_t mode, int& fd) {
  fd = -1;
  struct stat existing {};
  if (inMemory(path) || real_.linkStatus(path, existing) == 0) return EEXIST;
  std::shared_ptr<MemoryFile> file = newFile(mode);
  names_[path] = file;
  return openMemory(file, fd);
}

int DryRunFileSystem::createUnnamed(const std::string&, mode_t mode, int& fd) {
  return openMemory(newFile(mode), fd);
}

int DryRunFileSystem::openDirectory(const std::string& path, int& fd) {
  return real_.openDirectory(path, fd);
}

int DryRunFileSystem::read(int fd, MutableBytes into, std::size_t& done) {
  done = 0;
  OpenFile* open = opened(fd);
  if (open == nullptr) return real_.read(fd, into, done);
  const std::vector<std::uint8_t>& bytes = open->file->bytes;
  if (open->position < bytes.size()) {
    done = std::min(into.size(), bytes.size() - open->position);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(open->position), done, into.begin());
    open->position += done;
  }
  return 0;
}

int DryRunFileSystem::write(int fd, Bytes data, std::size_t& done) {
  done = 0;
  OpenFile* open = opened(fd);
  if (open == nullptr) return EROFS;
  std::vector<std::uint8_t>& bytes = open->file->bytes;
  if (bytes.size() < open->position + data.size()) bytes.resize(open->position + data.size());
  std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(open->position));
  open->position += data.size();
  done = data.size();
  return 0;
}

int DryRunFileSystem::seek(int fd, off_t offset) {
  OpenFile* open = opened(fd);
  if (open == nullptr) return real_.seek(fd, offset);
  if (offset < 0) return EINVAL;
  open->position = static_cast<std::size_t>(offset);
  return 0;
}

int DryRunFileSystem::sync(int fd) {
  return opened(fd) != nullptr ? 0 : real_.sync(fd);
}

int DryRunFileSystem::close(int fd) {
  if (open_.erase(fd) != 0) return 0;
  return real_.close(fd);
}

int DryRunFileSystem::duplicate(int fd, int& copy) {
  OpenFile* open = opened(fd);
  if (open == nullptr) return real_.duplicate(fd, copy);
  // The copy reads from where the original stands, but moves on its own;
  // the runs read through it only after a seek.
  OpenFile twin = *open;
  copy = nextFd_++;
  open_[copy] = std::move(twin);
  return 0;
}

int DryRunFileSystem::status(int fd, struct stat& into) {
  OpenFile* open = opened(fd);
  if (open == nullptr) return real_.status(fd, into);
  describe(*open->file, into);
  return 0;
}

int DryRunFileSystem::linkStatus(const std::string& path, struct stat& into) {
  auto named = names_.find(path);
  if (named == names_.end()) return real_.linkStatus(path, into);
  describe(*named->second, into);
  return 0;
}

int DryRunFileSystem::readLink(const std::string& path, std::string& target) {
  return inMemory(path) ? EINVAL : real_.readLink(path, target);
}

int DryRunFileSystem::rename(const std::string& from, const std::string& to) {
  auto named = names_.find(from);
  struct stat existing {};
  if (named == names_.end() || (!inMemory(to) && real_.linkStatus(to, existing) == 0)) return EROFS;
  std::shared_ptr<MemoryFile> file = named->second;
  names_.erase(named);
  names_[to] = std::move(file);
  return 0;
}

int DryRunFileSystem::exchange(const std::string& first, const std::string& second) {
  if (!inMemory(first) || !inMemory(second)) return EROFS;
  std::swap(names_[first], names_[second]);
  return 0;
}

int DryRunFileSystem::link(const std::string& from, const std::string& to) {
  auto named = names_.find(from);
  if (named == names_.end()) return EROFS;
  struct stat existing {};
  if (inMemory(to) || real_.linkStatus(to, existing) == 0) return EEXIST;
  names_[to] = named->second;
  return 0;
}

int DryRunFileSystem::unlink(const std::string& path) {
  if (names_.erase(path) != 0) return 0;
  // Nothing to remove is told as the real one tells it.
  struct stat existing {};
  int error = real_.linkStatus(path, existing);
  return error == 0 ? EROFS : error;
}

int DryRunFileSystem::lock(int fd) {
  return opened(fd) != nullptr ? 0 : real_.lock(fd);
}

int DryRunFileSystem::changeMode(int fd, mode_t mode) {
  OpenFile* open = opened(fd);
  if (open == nullptr) return EROFS;
  open->file->mode = mode & 07777;
  return 0;
}

int DryRunFileSystem::changeOwner(int fd, uid_t, gid_t) {
  return opened(fd) != nullptr ? 0 : EROFS;
}

int DryRunFileSystem::randomBytes(MutableBytes into) {
  return real_.randomBytes(into);
}

std::size_t DryRunFileSystem::filesInMemory() const {
  return names_.size() + open_.size();
}

}  // namespace files
