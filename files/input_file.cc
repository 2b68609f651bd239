/*
 * Reads a file through one buffer that refill loads, readMore copies out of and seek moves within,
 * going to the system only when the buffer cannot serve.
 */
#include "files/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/errors.h"

namespace files {

int openRegularFile(FileSystem& system, const Entry& name, int& fd, FileStatus& status) {
  fd = -1;
  int opened = -1;
  if (int error = system.openForReading(name, opened)) return error;
  int error = system.status(opened, status);
  if (error == 0 && status.isDirectory()) error = EISDIR;
  if (error == 0 && !status.isRegular()) error = kNotRegularFile;
  if (error != 0) {
    ignoreError(system.close(opened));  // only opened, never read
    return error;
  }
  fd = opened;
  return 0;
}

bool InputFile::open(const std::string& name) {
  close();
  FileStatus status;
  int fd = -1;
  int error = openRegularFile(system_, name, fd, status);
  attachOpened(fd);
  // Set last, because attachOpened clears the error; after a failure fd is -1, and attaching it
  // just leaves the file closed.
  error_ = error;
  return fd_ >= 0;
}

bool InputFile::attach(int fd) {
  close();
  fd_ = fd;
  error_ = 0;
  // close has marked the position unknown, so this seek goes to the system even for offset 0.
  return seek(0);
}

void InputFile::attachOpened(int fd) {
  close();
  fd_ = fd;
  error_ = 0;
  bufferOffset_ = 0;
  positionKnown_ = fd_ >= 0;
}

bool InputFile::refill() {
  std::size_t got = 0;
  if (int error = system_.read(fd_, buffer_, got)) error_ = error;
  // Nothing read leaves the buffer as it was, for a seek back into it.
  if (got == 0) return false;
  // The old length is added before it is overwritten: after a full buffer at offset 0, the next
  // one starts at 16384.
  bufferOffset_ += bufferEnd_;
  bufferStart_ = 0;
  bufferEnd_ = got;
  return true;
}

std::size_t InputFile::readMore(MutableBytes into) {
  error_ = 0;
  std::size_t done = 0;
  while (done < into.size() && fd_ >= 0) {
    if (bufferStart_ == bufferEnd_ && !refill()) break;
    std::size_t take = std::min(into.size() - done, bufferEnd_ - bufferStart_);
    std::memcpy(into.data() + done, buffer_.data() + bufferStart_, take);
    bufferStart_ += take;
    done += take;
  }
  return done;
}

bool InputFile::seek(std::uint32_t offset) {
  std::uint64_t target = offset;
  // The end counts as inside: with 16384 bytes held from offset 0, a seek to 16384 leaves nothing
  // to copy, and the next refill reads on from there.
  if (positionKnown_ && target >= bufferOffset_ && target <= bufferOffset_ + bufferEnd_) {
    bufferStart_ = static_cast<std::size_t>(target - bufferOffset_);
    return true;
  }
  bufferStart_ = bufferEnd_ = 0;
  positionKnown_ = false;
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  if (int error = system_.seek(fd_, target)) {
    error_ = error;
    return false;
  }
  bufferOffset_ = target;
  positionKnown_ = true;
  return true;
}

void InputFile::close() {
  // Only read: a failed close loses nothing.
  if (fd_ >= 0) ignoreError(system_.close(fd_));
  fd_ = -1;
  bufferStart_ = bufferEnd_ = 0;
  positionKnown_ = false;
}

}  // namespace files
