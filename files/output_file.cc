#include "files/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "files/errors.h"

namespace files {

int writeAll(FileSystem& system, int fd, Bytes data) {
  while (!data.empty()) {
    std::size_t done = 0;
    if (int error = system.write(fd, data, done)) return error;
    if (done == 0) return EIO;  // a regular file takes at least one byte
    data = data.subspan(done);
  }
  return 0;
}

void OutputFile::attach(int fd, std::string name) {
  discard();
  fd_ = fd;
  name_ = std::move(name);
  error_ = 0;
  bufferAtStart_ = true;
  capacity_ = system_.writeBufferSize();
  if (capacity_ > allocated_) {
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(capacity_);
    allocated_ = capacity_;
  }
  copyCapacity_ = capacity_;
}

bool OutputFile::fail(int error) {
  if (error_ == 0) error_ = error;
  copyCapacity_ = 0;
  return false;
}

bool OutputFile::writeThrough(Bytes data) {
  bufferAtStart_ = false;
  int error = writeAll(system_, fd_, data);
  return error == 0 || fail(error);
}

// Kept out of line, so that the copy into the buffer that write() makes
// inline stays small enough to be inlined at every record written.
[[gnu::noinline]] bool OutputFile::writeMore(Bytes data) {
  if (fd_ < 0) return fail(EBADF);
  if (error_ != 0) return false;  // a flush failed since the last write
  if (buffered_ + data.size() > capacity_ && !flush()) return false;
  if (data.size() >= capacity_) return writeThrough(data);
  std::copy(data.begin(), data.end(), buffer_.get() + buffered_);
  buffered_ += data.size();
  return true;
}

bool OutputFile::flush() {
  if (buffered_ == 0) return true;
  std::size_t size = std::exchange(buffered_, 0);
  return writeThrough(Bytes(buffer_.get(), size));
}

bool OutputFile::seekStart() {
  if (fd_ < 0 || error_ != 0) return false;
  if (!flush()) return false;
  int error = system_.seek(fd_, 0);
  return error == 0 || fail(error);
}

bool OutputFile::rewriteStart(Bytes data) {
  if (fd_ < 0) return fail(EBADF);
  if (error_ != 0) return false;
  if (bufferAtStart_ && data.size() <= buffered_) {
    std::copy(data.begin(), data.end(), buffer_.get());
    return true;
  }
  return seekStart() && write(data);
}

bool OutputFile::sync() {
  if (fd_ < 0) return fail(EBADF);
  if (error_ != 0 || !flush()) return false;
  // A file system that cannot sync (EINVAL, EROFS) has nothing to force.
  int error = system_.sync(fd_);
  return error == 0 || error == EINVAL || error == EROFS || fail(error);
}

bool OutputFile::finish() {
  if (fd_ < 0) return fail(EBADF);
  bool ok = sync();
  int error = system_.close(fd_);
  fd_ = -1;
  buffered_ = 0;
  copyCapacity_ = 0;
  return (error == 0 || fail(error)) && ok;
}

int OutputFile::release() {
  buffered_ = 0;
  copyCapacity_ = 0;
  return std::exchange(fd_, -1);
}

void OutputFile::discard() {
  // The file is about to be deleted: how its close ends does not matter.
  if (fd_ >= 0) ignoreError(system_.close(fd_));
  fd_ = -1;
  buffered_ = 0;
  copyCapacity_ = 0;
}

}  // namespace files
