/*
 * Holds the files a run creates in memory and leaves the real ones unchanged. A name leads through
 * names_, and a descriptor through open_, to a shared memory file; each call looks there first.
 * What is not found goes to the file system below when the call only reads, syncs, locks or
 * closes, and is refused when it would change a real file or name. Because both maps share
 * ownership, a file's bytes last until its last name and last descriptor are gone.
 */
#include "files/dry_run_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "files/paths.h"

namespace files {
namespace {

// The directory an entry's name lies in, as the real run would create a
// file there: the refusals of a real create are the dry run's too.
Entry directoryOf(const Entry& entry) {
  // Qualified because this function hides the one of the same name that takes a bare name.
  return Entry(entry.directory, files::directoryOf(entry.name));
}

}  // namespace

// Null means the descriptor is not a memory file's; the caller then passes the call below or
// refuses it.
DryRunFileSystem::OpenFile* DryRunFileSystem::opened(int fd) {
  auto found = open_.find(fd);
  return found == open_.end() ? nullptr : &found->second;
}

int DryRunFileSystem::openMemory(std::shared_ptr<MemoryFile> file, int& fd) {
  fd = nextFd_++;
  open_[fd] = OpenFile{std::move(file), 0};
  return 0;
}

// The file has neither name nor descriptor yet; the caller must attach one to keep it. The fresh
// fileId tells it from other memory files, while linked names share one.
std::shared_ptr<DryRunFileSystem::MemoryFile> DryRunFileSystem::newFile(Permissions mode) {
  auto file = std::make_shared<MemoryFile>();
  file->mode = mode & kPermissionBits;
  file->fileId = nextFileId_++;
  return file;
}

void DryRunFileSystem::describe(const MemoryFile& file, FileStatus& into) const {
  into = {};
  into.type = FileType::Regular;
  into.permissions = file.mode;
  into.size = file.bytes.size();
  // No device of the system has this number, so a memory file is never
  // taken for a real one.
  into.device = ~std::uint64_t{0};
  into.fileId = file.fileId;
}

int DryRunFileSystem::openForReading(const Entry& path, int& fd) {
  auto named = names_.find(keyOf(path));
  if (named == names_.end()) return below().openForReading(path, fd);
  return openMemory(named->second, fd);
}

int DryRunFileSystem::createExclusive(const Entry& path, Permissions mode, int& fd) {
  fd = -1;
  FileStatus existing;
  // A name taken in memory or on the real system counts as existing, so nothing real is shadowed
  // by a new file.
  if (inMemory(path) || below().linkStatus(path, existing) == 0) return EEXIST;
  if (int error = below().checkWritable(directoryOf(path))) return error;
  std::shared_ptr<MemoryFile> file = newFile(mode);
  names_[keyOf(path)] = file;
  return openMemory(file, fd);
}

// The file is reachable only through its descriptor until linkOpenFile names it; closed before
// that, it is gone.
int DryRunFileSystem::createUnnamed(const Entry& target, Permissions mode, int& fd) {
  fd = -1;
  if (int error = below().checkWritable(directoryOf(target))) return error;
  return openMemory(newFile(mode), fd);
}

int DryRunFileSystem::read(int fd, MutableBytes into, std::size_t& done) {
  done = 0;
  OpenFile* open = opened(fd);
  if (open == nullptr) return below().read(fd, into, done);
  const std::vector<std::uint8_t>& bytes = open->file->bytes;
  if (open->position < bytes.size()) {
    // With 10 bytes, position 8 and room for 4, done is 2 and the position becomes 10; the next
    // read returns 0 with done 0, the end of the file.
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
  // Grows only for the part past the end: 4 bytes at position 6 of an 8-byte file make it 10 long.
  // After a seek beyond the end, the gap is filled with zeros.
  if (bytes.size() < open->position + data.size()) bytes.resize(open->position + data.size());
  std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(open->position));
  open->position += data.size();
  done = data.size();
  return 0;
}

int DryRunFileSystem::seek(int fd, std::uint64_t offset) {
  OpenFile* open = opened(fd);
  if (open == nullptr) return below().seek(fd, offset);
  // The position is a size_t, so a larger offset would be cut short where that type is narrower
  // than 64 bits.
  if (offset > SIZE_MAX) return EINVAL;
  open->position = static_cast<std::size_t>(offset);
  return 0;
}

int DryRunFileSystem::sync(int fd) {
  return opened(fd) != nullptr ? 0 : below().sync(fd);
}

int DryRunFileSystem::close(int fd) {
  if (open_.erase(fd) != 0) return 0;
  return below().close(fd);
}

int DryRunFileSystem::duplicate(int fd, int& copy) {
  OpenFile* open = opened(fd);
  if (open == nullptr) return below().duplicate(fd, copy);
  // The copy reads from where the original stands, but moves on its own;
  // the runs read through it only after a seek.
  OpenFile twin = *open;
  copy = nextFd_++;
  open_[copy] = std::move(twin);
  return 0;
}

int DryRunFileSystem::status(int fd, FileStatus& into) {
  OpenFile* open = opened(fd);
  if (open == nullptr) return below().status(fd, into);
  describe(*open->file, into);
  return 0;
}

int DryRunFileSystem::linkStatus(const Entry& path, FileStatus& into) {
  auto named = names_.find(keyOf(path));
  if (named == names_.end()) return below().linkStatus(path, into);
  describe(*named->second, into);
  return 0;
}

int DryRunFileSystem::readLink(const Entry& path, std::string& target) {
  // Memory names lead to regular files, never links, and EINVAL is what readlink gives for those.
  return inMemory(path) ? EINVAL : below().readLink(path, target);
}

int DryRunFileSystem::rename(const Entry& from, const Entry& to) {
  auto named = names_.find(keyOf(from));
  FileStatus existing;
  // The target may be free or a memory file, which is replaced; a real file there is refused.
  if (named == names_.end() || (!inMemory(to) && below().linkStatus(to, existing) == 0))
    return EROFS;
  // Held here before the old name is erased, so the file survives, and a rename onto its own name
  // leaves it in place.
  std::shared_ptr<MemoryFile> file = named->second;
  names_.erase(named);
  names_[keyOf(to)] = std::move(file);
  return 0;
}

int DryRunFileSystem::exchange(const Entry& first, const Entry& second) {
  if (!inMemory(first) || !inMemory(second)) return EROFS;
  // Only the names trade files; descriptors already open stay with the file they were opened on.
  std::swap(names_[keyOf(first)], names_[keyOf(second)]);
  return 0;
}

int DryRunFileSystem::link(const Entry& from, const Entry& to) {
  auto named = names_.find(keyOf(from));
  if (named == names_.end()) return EROFS;
  FileStatus existing;
  if (inMemory(to) || below().linkStatus(to, existing) == 0) return EEXIST;
  // Both names now share one file: bytes written or a mode changed through either show under the
  // other.
  names_[keyOf(to)] = named->second;
  return 0;
}

int DryRunFileSystem::unlink(const Entry& path) {
  if (names_.erase(keyOf(path)) != 0) return 0;
  // Nothing to remove is told as the real one tells it.
  FileStatus existing;
  int error = below().linkStatus(path, existing);
  // A real file that exists gives EROFS; otherwise the lookup's own error is returned.
  return error == 0 ? EROFS : error;
}

int DryRunFileSystem::linkOpenFile(int fd, const Entry& to) {
  OpenFile* open = opened(fd);
  if (open == nullptr) return EROFS;
  FileStatus existing;
  if (inMemory(to) || below().linkStatus(to, existing) == 0) return EEXIST;
  // The descriptor stays open on the same file, so later writes through it show under the new
  // name.
  names_[keyOf(to)] = open->file;
  return 0;
}

int DryRunFileSystem::lock(int fd) {
  return opened(fd) != nullptr ? 0 : below().lock(fd);
}

int DryRunFileSystem::changeMode(int fd, Permissions mode) {
  OpenFile* open = opened(fd);
  if (open == nullptr) return EROFS;
  open->file->mode = mode & kPermissionBits;
  return 0;
}

// The ids are accepted for a memory file but not kept, so a later status does not show them.
int DryRunFileSystem::changeOwner(int fd, std::optional<UserId>, std::optional<GroupId>) {
  return opened(fd) != nullptr ? 0 : EROFS;
}

}  // namespace files
