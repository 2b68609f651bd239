#include "tests/support/rooted_file_system.h"

namespace scenery::testing {

std::string RootedFileSystem::in(const std::string& path) const {
  if (!path.empty() && path.front() == '/') return path;
  return (root_ / path).string();
}

int RootedFileSystem::openForReading(const std::string& path, int& fd) {
  return real_.openForReading(in(path), fd);
}

int RootedFileSystem::createExclusive(const std::string& path, mode_t mode, int& fd) {
  return real_.createExclusive(in(path), mode, fd);
}

int RootedFileSystem::createUnnamed(const std::string& directory, mode_t mode, int& fd) {
  return real_.createUnnamed(in(directory), mode, fd);
}

int RootedFileSystem::openDirectory(const std::string& path, int& fd) {
  return real_.openDirectory(in(path), fd);
}

int RootedFileSystem::read(int fd, files::MutableBytes into, std::size_t& done) {
  return real_.read(fd, into, done);
}

int RootedFileSystem::write(int fd, files::Bytes data, std::size_t& done) {
  return real_.write(fd, data, done);
}

int RootedFileSystem::seek(int fd, off_t offset) {
  return real_.seek(fd, offset);
}

int RootedFileSystem::sync(int fd) {
  return real_.sync(fd);
}

int RootedFileSystem::close(int fd) {
  return real_.close(fd);
}

int RootedFileSystem::duplicate(int fd, int& copy) {
  return real_.duplicate(fd, copy);
}

int RootedFileSystem::status(int fd, struct stat& into) {
  return real_.status(fd, into);
}

int RootedFileSystem::linkStatus(const std::string& path, struct stat& into) {
  return real_.linkStatus(in(path), into);
}

int RootedFileSystem::readLink(const std::string& path, std::string& target) {
  return real_.readLink(in(path), target);
}

int RootedFileSystem::rename(const std::string& from, const std::string& to) {
  return real_.rename(in(from), in(to));
}

int RootedFileSystem::exchange(const std::string& first, const std::string& second) {
  return real_.exchange(in(first), in(second));
}

int RootedFileSystem::link(const std::string& from, const std::string& to) {
  return real_.link(in(from), in(to));
}

int RootedFileSystem::unlink(const std::string& path) {
  return real_.unlink(in(path));
}

int RootedFileSystem::lock(int fd) {
  return real_.lock(fd);
}

int RootedFileSystem::changeMode(int fd, mode_t mode) {
  return real_.changeMode(fd, mode);
}

int RootedFileSystem::changeOwner(int fd, uid_t owner, gid_t group) {
  return real_.changeOwner(fd, owner, group);
}

int RootedFileSystem::randomBytes(files::MutableBytes into) {
  return real_.randomBytes(into);
}

}  // namespace scenery::testing
