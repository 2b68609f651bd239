// The platform's files as the programs use them, one call for each
// operation, so that tests can pass in a file system that fails a chosen
// call. Every call returns 0 or the error number of its failure, and is
// retried by the implementation when a signal interrupts it. The interface
// speaks only in types of its own: each platform's implementation turns
// them into its calls and structures.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace files {

using Bytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

// Permission bits as POSIX numbers them (07777: set-user-ID, set-group-ID,
// sticky, and read, write, execute for owner, group and others).
using Permissions = std::uint32_t;
constexpr Permissions kPermissionBits = 07777;

using UserId = std::uint32_t;
using GroupId = std::uint32_t;

enum class FileType : std::uint8_t { Regular, Directory, SymbolicLink, Other };

struct FileOwner {
  UserId user = 0;
  GroupId group = 0;
};

// What the system tells of one file. The device and the file id together
// say which file it is; the times are nanoseconds since the epoch.
struct FileStatus {
  std::uint64_t device = 0;
  std::uint64_t fileId = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  // When the file's content or status last changed: moves on with every
  // write, whatever the modification time is later set to.
  std::int64_t changedNanoseconds = 0;
  FileType type = FileType::Other;
  Permissions permissions = 0;
  // Empty where the platform has no owners.
  std::optional<FileOwner> owner;

  [[nodiscard]] bool isRegular() const { return type == FileType::Regular; }
  [[nodiscard]] bool isDirectory() const { return type == FileType::Directory; }
  [[nodiscard]] bool isSymbolicLink() const { return type == FileType::SymbolicLink; }
};

// Stands for the working directory where a call takes a directory.
constexpr int kWorkingDirectory = -100;

// A name as the calls take it: `name` found in the directory open at
// `directory` (see openDirectory), so that a folder renamed or swapped for
// a link meanwhile changes nothing; or, with kWorkingDirectory, the path
// as it stands.
struct Entry {
  // A path as it stands: anything that converts to a string.
  template <typename Path>
  requires std::convertible_to<const Path&, std::string> Entry(const Path& path) : name(path) {}
  Entry(int inDirectory, std::string nameThere)
      : directory(inDirectory), name(std::move(nameThere)) {}

  int directory = kWorkingDirectory;
  std::string name;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens for reading without waiting: a FIFO without a writer or a device
  // does not hang the open, and a terminal never becomes the controlling one.
  [[nodiscard]] virtual int openForReading(const Entry& path, int& fd) = 0;
  // Creates a new file for reading and writing, never over an existing name
  // and never through a symbolic link (O_CREAT | O_EXCL | O_NOFOLLOW).
  [[nodiscard]] virtual int createExclusive(const Entry& path, Permissions mode, int& fd) = 0;
  // A file without a name (O_TMPFILE) in the directory of `target`, the
  // file it is to become; gone when closed unless linkOpenFile names it.
  // ENOTSUP where the system or the file system has none, or where no open
  // file can be named.
  [[nodiscard]] virtual int createUnnamed(const Entry& target, Permissions mode, int& fd) = 0;
  // A directory opened to find names in and to be synced; symbolic links
  // in its name are followed.
  [[nodiscard]] virtual int openDirectory(const Entry& path, int& fd) = 0;

  // One transfer: `done` may be less than asked; 0 read is the end of file.
  [[nodiscard]] virtual int read(int fd, MutableBytes into, std::size_t& done) = 0;
  [[nodiscard]] virtual int write(int fd, Bytes data, std::size_t& done) = 0;
  // Sets the position to an absolute offset.
  [[nodiscard]] virtual int seek(int fd, std::uint64_t offset) = 0;
  [[nodiscard]] virtual int sync(int fd) = 0;
  [[nodiscard]] virtual int close(int fd) = 0;
  // A second descriptor for the same open file (its position and lock).
  [[nodiscard]] virtual int duplicate(int fd, int& copy) = 0;
  [[nodiscard]] virtual int status(int fd, FileStatus& into) = 0;
  // The name's own status: a symbolic link is not followed.
  [[nodiscard]] virtual int linkStatus(const Entry& path, FileStatus& into) = 0;
  [[nodiscard]] virtual int readLink(const Entry& path, std::string& target) = 0;

  // Replaces `to` if it exists; a symbolic link at `to` is replaced, never
  // written through.
  [[nodiscard]] virtual int rename(const Entry& from, const Entry& to) = 0;
  // Swaps two names in one step (RENAME_EXCHANGE); ENOSYS where missing.
  [[nodiscard]] virtual int exchange(const Entry& first, const Entry& second) = 0;
  // A second name for a file; fails with EEXIST when `to` exists.
  [[nodiscard]] virtual int link(const Entry& from, const Entry& to) = 0;
  [[nodiscard]] virtual int unlink(const Entry& path) = 0;
  // Gives a file made by createUnnamed, open at fd, the name `to`; EEXIST
  // when `to` exists.
  [[nodiscard]] virtual int linkOpenFile(int fd, const Entry& to) = 0;
  // The names in a directory, "." and ".." apart.
  [[nodiscard]] virtual int listNames(const Entry& directory, std::vector<std::string>& names) = 0;

  // An exclusive advisory lock, without waiting: EWOULDBLOCK when another
  // open file holds it. Released when the descriptor is closed.
  [[nodiscard]] virtual int lock(int fd) = 0;
  [[nodiscard]] virtual int changeMode(int fd, Permissions mode) = 0;
  // An empty id leaves the owner or the group as it is.
  [[nodiscard]] virtual int changeOwner(int fd, std::optional<UserId> user,
                                        std::optional<GroupId> group) = 0;

  // 0 when this process may create files in the directory (faccessat with
  // W_OK and X_OK, by the effective ids), else why not.
  [[nodiscard]] virtual int checkWritable(const Entry& directory) = 0;
  // The permission bits a file created now with 0666 is given: 0666 less
  // the umask.
  virtual Permissions newFilePermissions() = 0;

  // Fills `into` with unpredictable bytes, for names no one can guess.
  [[nodiscard]] virtual int randomBytes(MutableBytes into) = 0;

  // How many bytes a buffered output collects before writing them; 0
  // writes each piece as it comes, so a test can fail any one of them.
  // The default holds a whole scenery file, whose 16-bit offsets keep it
  // within 64 KiB: the new file goes out in one write, its final header
  // put in place in the buffer.
  virtual std::size_t writeBufferSize() const { return 65536; }
};

}  // namespace files
