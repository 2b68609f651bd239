// The platform's files as the programs use them, one call for each
// operation, so that tests can pass in a file system that fails a chosen
// call. Every call returns 0 or the error number of its failure, and is
// retried by the implementation when a signal interrupts it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace files {

using Bytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens for reading without waiting: a FIFO without a writer or a device
  // does not hang the open, and a terminal never becomes the controlling one.
  virtual int openForReading(const std::string& path, int& fd) = 0;
  // Creates a new file for reading and writing, never over an existing name
  // and never through a symbolic link (O_CREAT | O_EXCL | O_NOFOLLOW).
  virtual int createExclusive(const std::string& path, mode_t mode, int& fd) = 0;
  // A file without a name in the directory (O_TMPFILE), gone when closed.
  // ENOTSUP where the system or the file system has none.
  virtual int createUnnamed(const std::string& directory, mode_t mode, int& fd) = 0;
  // A directory opened only to be synced.
  virtual int openDirectory(const std::string& path, int& fd) = 0;

  // One transfer: `done` may be less than asked; 0 read is the end of file.
  virtual int read(int fd, MutableBytes into, std::size_t& done) = 0;
  virtual int write(int fd, Bytes data, std::size_t& done) = 0;
  // Sets the position to an absolute offset.
  virtual int seek(int fd, off_t offset) = 0;
  virtual int sync(int fd) = 0;
  virtual int close(int fd) = 0;
  // A second descriptor for the same open file (its position and lock).
  virtual int duplicate(int fd, int& copy) = 0;
  virtual int status(int fd, struct stat& into) = 0;
  // The name's own status: a symbolic link is not followed.
  virtual int linkStatus(const std::string& path, struct stat& into) = 0;
  virtual int readLink(const std::string& path, std::string& target) = 0;

  // Replaces `to` if it exists; a symbolic link at `to` is replaced, never
  // written through.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Swaps two names in one step (RENAME_EXCHANGE); ENOSYS where missing.
  virtual int exchange(const std::string& first, const std::string& second) = 0;
  // A second name for a file; fails with EEXIST when `to` exists.
  virtual int link(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;

  // An exclusive advisory lock, without waiting: EWOULDBLOCK when another
  // open file holds it. Released when the descriptor is closed.
  virtual int lock(int fd) = 0;
  virtual int changeMode(int fd, mode_t mode) = 0;
  // -1 leaves the owner or the group as it is.
  virtual int changeOwner(int fd, uid_t owner, gid_t group) = 0;

  // Fills `into` with unpredictable bytes, for names no one can guess.
  virtual int randomBytes(MutableBytes into) = 0;

  // How many bytes a buffered output collects before writing them; 0
  // writes each piece as it comes, so a test can fail any one of them.
  virtual std::size_t writeBufferSize() const { return 8192; }
};

}  // namespace files
