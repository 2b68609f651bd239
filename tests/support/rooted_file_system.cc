/*
 * Resolves relative names against a root directory and forwards each call to the file system
 * below, returning its result unchanged. The overrides pass every entry through in(), and calls
 * with two names convert each separately, so one rename or link can mix a relative name with an
 * absolute one.
 */
#include "tests/support/rooted_file_system.h"

namespace scenery::testing {

files::Entry RootedFileSystem::in(const files::Entry& entry) const {
  const std::string& path = entry.name;
  // An entry relative to some other directory is already resolved by that directory. The emptiness
  // test must come before front(), which is undefined on an empty string.
  if (entry.directory != files::kWorkingDirectory || (!path.empty() && path.front() == '/'))
    return entry;
  // With the root /tmp/t, the name "a/b" becomes "/tmp/t/a/b".
  return (root_ / path).string();
}

int RootedFileSystem::openForReading(const files::Entry& path, int& fd) {
  return below().openForReading(in(path), fd);
}

int RootedFileSystem::createExclusive(const files::Entry& path, files::Permissions mode, int& fd) {
  return below().createExclusive(in(path), mode, fd);
}

int RootedFileSystem::createUnnamed(const files::Entry& target, files::Permissions mode, int& fd) {
  return below().createUnnamed(in(target), mode, fd);
}

int RootedFileSystem::openDirectory(const files::Entry& path, int& fd) {
  return below().openDirectory(in(path), fd);
}

int RootedFileSystem::linkStatus(const files::Entry& path, files::FileStatus& into) {
  return below().linkStatus(in(path), into);
}

int RootedFileSystem::listNames(const files::Entry& directory, std::vector<std::string>& names) {
  return below().listNames(in(directory), names);
}

int RootedFileSystem::readLink(const files::Entry& path, std::string& target) {
  return below().readLink(in(path), target);
}

int RootedFileSystem::rename(const files::Entry& from, const files::Entry& to) {
  return below().rename(in(from), in(to));
}

int RootedFileSystem::exchange(const files::Entry& first, const files::Entry& second) {
  return below().exchange(in(first), in(second));
}

int RootedFileSystem::link(const files::Entry& from, const files::Entry& to) {
  return below().link(in(from), in(to));
}

int RootedFileSystem::unlink(const files::Entry& path) {
  return below().unlink(in(path));
}

}  // namespace scenery::testing
