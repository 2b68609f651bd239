#include "scenery/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace scenery {
namespace {

OutputFile::WriteFaultHook& writeFaultHook() {
  static OutputFile::WriteFaultHook hook;
  return hook;
}

}  // namespace

bool writeAll(int fd, Bytes data) {
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool InputFile::open(const std::string& name) {
  close();
  fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  error_ = fd_ < 0 ? errno : 0;
  return fd_ >= 0;
}

bool InputFile::refill() {
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error_ = errno;
    bufferStart_ = 0;
    bufferEnd_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    return got > 0;
  }
}

std::size_t InputFile::read(MutableBytes into) {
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

void InputFile::seek(std::uint32_t offset) {
  bufferStart_ = bufferEnd_ = 0;
  if (fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) error_ = errno;
}

void InputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  bufferStart_ = bufferEnd_ = 0;
}

void OutputFile::setWriteFaultHookForTests(WriteFaultHook hook) {
  writeFaultHook() = std::move(hook);
}

bool OutputFile::create(const std::string& name) {
  discard();
  name_ = name;
  writeCalls_ = 0;
  error_ = 0;
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) error_ = errno;
  return fd_ >= 0;
}

bool OutputFile::fail(int error) {
  error_ = error;
  return false;
}

bool OutputFile::write(Bytes data) {
  std::size_t call = writeCalls_++;
  if (fd_ < 0) return fail(EBADF);
  if (error_ != 0) return false;  // a flush failed since the last write
  if (writeFaultHook()) {
    if (int injected = writeFaultHook()(name_, call)) return fail(injected);
  }
  if (buffered_ + data.size() > buffer_.size() && !flush()) return false;
  if (data.size() >= buffer_.size()) return writeAll(fd_, data) || fail(errno);
  std::memcpy(buffer_.data() + buffered_, data.data(), data.size());
  buffered_ += data.size();
  return true;
}

bool OutputFile::flush() {
  if (buffered_ == 0) return true;
  bool written = writeAll(fd_, Bytes(buffer_.data(), buffered_));
  buffered_ = 0;
  return written || fail(errno);
}

bool OutputFile::seekStart() {
  if (fd_ < 0 || error_ != 0) return false;
  if (!flush()) return false;
  return ::lseek(fd_, 0, SEEK_SET) == 0 || fail(errno);
}

bool OutputFile::finish() {
  if (fd_ < 0) return fail(EBADF);
  if (writeFaultHook() && error_ == 0) {
    if (int injected = writeFaultHook()(name_, kFinishCall)) error_ = injected;
  }
  bool ok = error_ == 0 && flush();
  if (ok && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) ok = fail(errno);
  if (::close(fd_) != 0 && ok) ok = fail(errno);
  fd_ = -1;
  return ok;
}

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffered_ = 0;
}

}  // namespace scenery
