// Buffered writing over a file system passed in, whose every failure is
// reported: at the write that meets it, or, for a failure found while
// flushing, at the next write or at finish(). The last error number is kept
// for the failure message.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/file_system.h"

namespace files {

class OutputFile {
 public:
  explicit OutputFile(FileSystem& system) : system_(system) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { discard(); }

  // Takes over the descriptor of a file just created, written from its
  // start; `name` is the name shown in messages.
  void attach(int fd, std::string name);
  [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
  [[nodiscard]] int fd() const { return fd_; }
  // Writes all of data or returns false with lastError() set. Data that
  // fits in what is left of the buffer is copied here, inline;
  // writeMore() takes the rest.
  [[nodiscard]] bool write(Bytes data) {
    if (buffered_ + data.size() >= copyCapacity_) return writeMore(data);
    std::copy(data.begin(), data.end(), buffer_.get() + buffered_);
    buffered_ += data.size();
    return true;
  }
  // Room for `size` bytes after those buffered, for a caller that puts
  // its bytes there itself and then calls advance(); empty where a write
  // of that size would not just be copied into the buffer.
  MutableBytes room(std::size_t size) {
    if (buffered_ + size >= copyCapacity_) return {};
    return {buffer_.get() + buffered_, size};
  }
  // Counts as written the first `count` bytes of the room last given.
  void advance(std::size_t count) { buffered_ += count; }
  // Flushes and moves back to offset 0, for reading the file back.
  [[nodiscard]] bool seekStart();
  // Writes data over the file's first bytes, as a move back to offset 0
  // and a write would: in the buffer while it still holds them, so that a
  // file that fits the buffer is written in one piece.
  [[nodiscard]] bool rewriteStart(Bytes data);
  // Writes out what is buffered and forces the file to stable storage; the
  // file stays open.
  [[nodiscard]] bool sync();
  // sync(), then closes; false on any failure. The descriptor is closed
  // either way.
  [[nodiscard]] bool finish();
  // Closes without flushing: the file is about to be deleted.
  void discard();
  // Gives up the descriptor without flushing or closing it; -1 when closed.
  [[nodiscard]] int release();
  // Makes every later write and finish() fail with the error.
  bool fail(int error);
  [[nodiscard]] int lastError() const { return error_; }
  const std::string& name() const { return name_; }

 private:
  [[nodiscard]] bool writeMore(Bytes data);
  [[nodiscard]] bool flush();
  [[nodiscard]] bool writeThrough(Bytes data);

  FileSystem& system_;
  int fd_ = -1;
  int error_ = 0;
  std::string name_;
  // Only what a write put in is ever sent: left uninitialised, a page is
  // touched when the file needs it.
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t allocated_ = 0;
  std::size_t buffered_ = 0;
  // How much of buffer_ a write may fill, the file system's buffer size
  // taken when a file is attached; 0 writes every write through.
  std::size_t capacity_ = 0;
  // capacity_ while the file is open and has met no error, else 0: the one
  // test of the copies into the buffer that write() and room() make inline.
  std::size_t copyCapacity_ = 0;
  // Whether the buffer holds the file from its start: nothing has been
  // written out since the file was attached.
  bool bufferAtStart_ = false;
};

// Writes all of data, through partial writes: 0 or the error number.
[[nodiscard]] int writeAll(FileSystem& system, int fd, Bytes data);

}  // namespace files
