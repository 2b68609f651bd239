// Buffered binary reading with absolute seeks, over a file system passed in.
// The last error number is kept for the failure message.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/errors.h"
#include "files/file_system.h"

namespace files {

class InputFile {
 public:
  explicit InputFile(FileSystem& system) : system_(system) {}
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { close(); }

  // Opens a regular file; anything else is closed again at once (the open
  // does not wait for a FIFO's writer). False with lastError() set.
  [[nodiscard]] bool open(const std::string& name);
  // Takes over an open descriptor; reading starts at offset 0. False,
  // with lastError() set, when the move there fails.
  [[nodiscard]] bool attach(int fd);
  // Takes over a descriptor just opened, which stands at offset 0: no move
  // is needed.
  void attachOpened(int fd);
  [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
  [[nodiscard]] int fd() const { return fd_; }
  // Reads up to into.size() bytes; fewer means the end of the file or an
  // error (lastError() is 0 at the end of the file). What the buffer holds
  // is copied here; readMore() takes the rest.
  std::size_t read(MutableBytes into) {
    if (into.size() > bufferEnd_ - bufferStart_) return readMore(into);
    error_ = 0;
    std::memcpy(into.data(), buffer_.data() + bufferStart_, into.size());
    bufferStart_ += into.size();
    return into.size();
  }
  // The bytes at the current position that the buffer holds.
  Bytes held() const { return Bytes(buffer_).subspan(bufferStart_, bufferEnd_ - bufferStart_); }
  // Moves past `count` bytes of held(), as a read of them would.
  void skip(std::size_t count) {
    error_ = 0;
    bufferStart_ += std::min(count, bufferEnd_ - bufferStart_);
  }
  // Moves to an absolute offset; the next read starts there. An offset
  // inside what the buffer holds is reached without a system call, so that
  // a file read in sections is read from the disk once.
  // False, with lastError() set, when the system's seek fails.
  [[nodiscard]] bool seek(std::uint32_t offset);
  void close();
  [[nodiscard]] int lastError() const { return error_; }

 private:
  [[nodiscard]] bool refill();
  std::size_t readMore(MutableBytes into);

  FileSystem& system_;
  int fd_ = -1;
  int error_ = 0;
  // Only what a read put in is ever read: left uninitialised, a page is
  // touched when the file needs it.
  std::array<std::uint8_t, 16384> buffer_;
  std::size_t bufferStart_ = 0;
  std::size_t bufferEnd_ = 0;
  // The file offset of buffer_[0], while it is known; the file's own
  // position is then bufferOffset_ + bufferEnd_.
  std::uint64_t bufferOffset_ = 0;
  bool positionKnown_ = false;
};

// Opens `name` for reading when it is a regular file, with its status;
// 0, an error number, EISDIR or kNotRegularFile.
[[nodiscard]] int openRegularFile(FileSystem& system, const Entry& name, int& fd,
                                  FileStatus& status);

}  // namespace files
