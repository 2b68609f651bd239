/*
 * Turns each file operation into one or a few POSIX calls, with errno values as results and 0 for
 * success, and hands descriptors, counts and statuses back through reference parameters. A name
 * goes to the kernel as a directory descriptor and a name within it, so work in an open folder
 * stays in that folder even if its path changes. Calls that a signal interrupts are repeated, but
 * for close. The only state kept between calls is whether procfs was found, which decides if
 * unnamed files are offered, since linkOpenFile needs it to name them.
 */
#include "files/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "files/paths.h"

#if !defined(SCENERY_POSIX_FALLBACKS) && defined(__linux__)
#include <sys/random.h>
#define FILES_LINUX_CALLS 1
#endif

namespace files {
namespace {

// Runs a call returning -1 with errno on failure, again while a signal
// interrupts it; the error number or 0.
template <typename Call>
int retried(Call call) {
  for (;;) {
    if (call() != -1) return 0;
    // errno is read right after the call, so a lambda passed in must do nothing after its system
    // call that could change errno.
    if (errno != EINTR) return errno;
  }
}

// The directory descriptor a call takes for an entry.
int at(const Entry& entry) {
  return entry.directory == kWorkingDirectory ? AT_FDCWD : entry.directory;
}

// A failed open leaves -1 in fd, as the result is assigned before it is tested. O_CLOEXEC is added
// here so that no caller can forget it and leak a descriptor into a started program.
int openRetried(const Entry& entry, int flags, Permissions mode, int& fd) {
  return retried([&] {
    return fd = ::openat(at(entry), entry.name.c_str(), flags | O_CLOEXEC,
                         static_cast<mode_t>(mode));
  });
}

// The cast comes before the multiplication so that it is done in 64 bits even where time_t is
// narrower: 2 s and 5 ns give 2000000005.
std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Pipes, sockets and devices all become Other.
FileType typeOf(mode_t mode) {
  if (S_ISREG(mode)) return FileType::Regular;
  if (S_ISDIR(mode)) return FileType::Directory;
  if (S_ISLNK(mode)) return FileType::SymbolicLink;
  return FileType::Other;
}

FileStatus statusOf(const struct stat& status) {
  FileStatus into;
  into.device = static_cast<std::uint64_t>(status.st_dev);
  into.fileId = static_cast<std::uint64_t>(status.st_ino);
  // A negative size would turn into a huge unsigned one, so it counts as 0.
  into.size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  into.modifiedNanoseconds = nanoseconds(status.st_mtim);
  into.changedNanoseconds = nanoseconds(status.st_ctim);
  into.type = typeOf(status.st_mode);
  into.permissions = static_cast<Permissions>(status.st_mode) & kPermissionBits;
  into.owner = FileOwner{static_cast<UserId>(status.st_uid), static_cast<GroupId>(status.st_gid)};
  return into;
}

}  // namespace

int PosixFileSystem::openForReading(const Entry& path, int& fd) {
  // O_NONBLOCK keeps the open of a pipe without a writer from hanging, so the caller gets to look
  // at the file's type. O_NOCTTY keeps a terminal from becoming the process's controlling one.
  return openRetried(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, fd);
}

int PosixFileSystem::createExclusive(const Entry& path, Permissions mode, int& fd) {
  // O_EXCL answers EEXIST for a name that exists, even a link to nowhere; the loop in
  // createTemporaryBeside relies on that to try another name.
  return openRetried(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, mode, fd);
}

int PosixFileSystem::createUnnamed([[maybe_unused]] const Entry& target,
                                   [[maybe_unused]] Permissions mode, int& fd) {
  fd = -1;
#if defined(FILES_LINUX_CALLS) && defined(O_TMPFILE)
  // Without the process's descriptors in procfs an unnamed file could not
  // be named at the commit.
  if (procfs_ == Procfs::NotLooked)
    procfs_ = ::access("/proc/self/fd", X_OK) == 0 ? Procfs::Present : Procfs::Missing;
  // One of the errors noUnnamedFiles accepts, so createUnnamedIn turns to a named temporary.
  if (procfs_ == Procfs::Missing) return ENOTSUP;
  Entry directory(target.directory, directoryOf(target.name));
  // O_TMPFILE takes the folder, not a file name. O_EXCL must stay out here: with it the kernel
  // would refuse to link the file later, and linkOpenFile could not name it.
  return openRetried(directory, O_RDWR | O_TMPFILE, mode, fd);
#else
  return ENOTSUP;
#endif
}

int PosixFileSystem::openDirectory(const Entry& path, int& fd) {
  return openRetried(path, O_RDONLY | O_DIRECTORY | O_NOCTTY, 0, fd);
}

// May deliver fewer bytes than asked for; a result of 0 with done at 0, for a buffer that is not
// empty, is the end of the file.
int PosixFileSystem::read(int fd, MutableBytes into, std::size_t& done) {
  done = 0;
  return retried([&] {
    ssize_t got = ::read(fd, into.data(), into.size());
    if (got > 0) done = static_cast<std::size_t>(got);
    return got;
  });
}

// May take only part of the data: the caller goes on from data + done.
int PosixFileSystem::write(int fd, Bytes data, std::size_t& done) {
  done = 0;
  return retried([&] {
    ssize_t put = ::write(fd, data.data(), data.size());
    if (put > 0) done = static_cast<std::size_t>(put);
    return put;
  });
}

int PosixFileSystem::seek(int fd, std::uint64_t offset) {
  // A larger offset would become negative in the cast to off_t.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return EINVAL;
  return retried([&] { return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET); });
}

int PosixFileSystem::sync(int fd) {
  return retried([&] { return ::fsync(fd); });
}

int PosixFileSystem::close(int fd) {
  // A close interrupted by a signal has still released the descriptor on
  // the systems we run on; closing again could close someone else's.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

int PosixFileSystem::duplicate(int fd, int& copy) {
  // The copy shares the file position and any flock lock with fd, so a seek through one moves the
  // other, and the lock lasts until both are closed.
  return retried([&] { return copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); });
}

int PosixFileSystem::status(int fd, FileStatus& into) {
  struct stat status {};
  int error = retried([&] { return ::fstat(fd, &status); });
  if (error == 0) into = statusOf(status);
  return error;
}

int PosixFileSystem::linkStatus(const Entry& path, FileStatus& into) {
  struct stat status {};
  int error =
      retried([&] { return ::fstatat(at(path), path.name.c_str(), &status, AT_SYMLINK_NOFOLLOW); });
  if (error == 0) into = statusOf(status);
  return error;
}

int PosixFileSystem::readLink(const Entry& path, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t got = ::readlinkat(at(path), path.name.c_str(), buffer.data(), buffer.size());
    if (got < 0) return errno;
    // readlinkat cuts a long target without an error, so a result that fills the buffer may be
    // incomplete. A target of 255 bytes is taken at once; one of 256 is read again with 512.
    if (static_cast<std::size_t>(got) < buffer.size()) {
      target.assign(buffer.data(), static_cast<std::size_t>(got));
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

int PosixFileSystem::rename(const Entry& from, const Entry& to) {
  return retried([&] { return ::renameat(at(from), from.name.c_str(), at(to), to.name.c_str()); });
}

int PosixFileSystem::exchange([[maybe_unused]] const Entry& first,
                              [[maybe_unused]] const Entry& second) {
#if defined(FILES_LINUX_CALLS) && defined(RENAME_EXCHANGE)
  // Both names must exist; they are swapped in one step, so neither is missing at any moment.
  return retried([&] {
    return ::renameat2(at(first), first.name.c_str(), at(second), second.name.c_str(),
                       RENAME_EXCHANGE);
  });
#else
  return ENOSYS;
#endif
}

int PosixFileSystem::link(const Entry& from, const Entry& to) {
  // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself, as the
  // callers expect of a name they resolved.
  return retried([&] { return ::linkat(at(from), from.name.c_str(), at(to), to.name.c_str(), 0); });
}

int PosixFileSystem::unlink(const Entry& path) {
  return retried([&] { return ::unlinkat(at(path), path.name.c_str(), 0); });
}

int PosixFileSystem::linkOpenFile([[maybe_unused]] int fd, [[maybe_unused]] const Entry& to) {
#ifdef FILES_LINUX_CALLS
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  // The procfs entry is a link to the open file, and AT_SYMLINK_FOLLOW makes linkat name that file
  // instead of the entry itself. A name already taken gives EEXIST and is not replaced.
  return retried(
      [&] { return ::linkat(AT_FDCWD, self.c_str(), at(to), to.name.c_str(), AT_SYMLINK_FOLLOW); });
#else
  return ENOSYS;
#endif
}

int PosixFileSystem::listNames(const Entry& directory, std::vector<std::string>& names) {
  names.clear();
  int fd = -1;
  if (int error = openRetried(directory, O_RDONLY | O_DIRECTORY | O_NOCTTY, 0, fd)) return error;
  // From here the listing owns fd and closedir closes it; only when fdopendir fails is it closed
  // by hand, after errno has been saved.
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    int error = errno;
    ::close(fd);
    return error;
  }
  // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
  // them apart. After an error, names may hold part of the listing.
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  int error = errno;
  ::closedir(listing);
  return error;
}

int PosixFileSystem::checkWritable(const Entry& directory) {
  // Adding a file to a folder takes both write and search permission. AT_EACCESS checks the
  // effective ids, the ones later creates are judged by.
  return retried(
      [&] { return ::faccessat(at(directory), directory.name.c_str(), W_OK | X_OK, AT_EACCESS); });
}

Permissions PosixFileSystem::newFilePermissions() {
  // The umask can only be read by setting it; the programs run one thread.
  mode_t mask = ::umask(077);
  ::umask(mask);
  // A umask of 022 gives 0644.
  return 0666 & ~static_cast<Permissions>(mask);
}

int PosixFileSystem::lock(int fd) {
  // Does not wait: a lock held through another open of the file gives EWOULDBLOCK at once.
  return retried([&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
}

int PosixFileSystem::changeMode(int fd, Permissions mode) {
  // Unlike the mode given at a create, this one is not reduced by the umask.
  return retried([&] { return ::fchmod(fd, static_cast<mode_t>(mode)); });
}

int PosixFileSystem::changeOwner(int fd, std::optional<UserId> user, std::optional<GroupId> group) {
  // -1 leaves an id as it is.
  auto owner = user ? static_cast<uid_t>(*user) : static_cast<uid_t>(-1);
  auto ownerGroup = group ? static_cast<gid_t>(*group) : static_cast<gid_t>(-1);
  return retried([&] { return ::fchown(fd, owner, ownerGroup); });
}

int PosixFileSystem::randomBytes(MutableBytes into) {
#ifdef FILES_LINUX_CALLS
  std::size_t filled = 0;
  // getrandom may fill less than asked for, so it is called until the buffer is full.
  while (filled < into.size()) {
    ssize_t got = ::getrandom(into.data() + filled, into.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;  // an old kernel: read the device below
    filled += static_cast<std::size_t>(got);
  }
  if (filled == into.size()) return 0;
#endif
  int fd = -1;
  if (int error = openRetried(Entry("/dev/urandom"), O_RDONLY | O_NOCTTY, 0, fd)) return error;
  std::size_t done = 0;
  int error = 0;
  // Starts at the first byte again, writing over whatever getrandom had filled.
  for (std::size_t got = 0; got < into.size() && error == 0; got += done) {
    error = read(fd, into.subspan(got), done);
    // An end of file here would otherwise repeat the loop forever.
    if (error == 0 && done == 0) error = EIO;
  }
  ::close(fd);
  return error;
}

FileSystem& systemFileSystem() {
  // Built at the first call and shared from then on, so procfs is looked up once for the whole
  // run.
  static PosixFileSystem system;
  return system;
}

}  // namespace files
