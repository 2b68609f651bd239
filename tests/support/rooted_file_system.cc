#include "tests/support/rooted_file_system.h"

namespace scenery::testing {

std::string RootedFileSystem::in(const std::string& path) const {
  if (!path.empty() && path.front() == '/') return path;
  return (root_ / path).string();
}

int RootedFileSystem::openForReading(const std::string& path, int& fd) {
  return below().openForReading(in(path), fd);
}

int RootedFileSystem::createExclusive(const std::string& path, files::Permissions mode, int& fd) {
  return below().createExclusive(in(path), mode, fd);
}

int RootedFileSystem::createUnnamed(const std::string& directory, files::Permissions mode,
                                    int& fd) {
  return below().createUnnamed(in(directory), mode, fd);
}

int RootedFileSystem::openDirectory(const std::string& path, int& fd) {
  return below().openDirectory(in(path), fd);
}

int RootedFileSystem::linkStatus(const std::string& path, files::FileStatus& into) {
  return below().linkStatus(in(path), into);
}

int RootedFileSystem::readLink(const std::string& path, std::string& target) {
  return below().readLink(in(path), target);
}

int RootedFileSystem::rename(const std::string& from, const std::string& to) {
  return below().rename(in(from), in(to));
}

int RootedFileSystem::exchange(const std::string& first, const std::string& second) {
  return below().exchange(in(first), in(second));
}

int RootedFileSystem::link(const std::string& from, const std::string& to) {
  return below().link(in(from), in(to));
}

int RootedFileSystem::unlink(const std::string& path) {
  return below().unlink(in(path));
}

}  // namespace scenery::testing
