// Files as the editor uses them: buffered binary reading with absolute
// seeks, and buffered writing whose every failure is reported: at the write
// that meets it, or, for a failure found while flushing, at the next write or
// at finish(). The last error number is kept for the failure message.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "scenery/byte_order.h"

namespace scenery {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { close(); }

  // False with lastError() set when the file cannot be opened.
  bool open(const std::string& name);
  bool isOpen() const { return fd_ >= 0; }
  // Reads up to into.size() bytes; fewer means the end of the file or an
  // error (lastError() is 0 at the end of the file).
  std::size_t read(MutableBytes into);
  // Moves to an absolute offset; the next read starts there.
  void seek(std::uint32_t offset);
  void close();
  int lastError() const { return error_; }

 private:
  bool refill();

  int fd_ = -1;
  int error_ = 0;
  std::array<std::uint8_t, 16384> buffer_{};
  std::size_t bufferStart_ = 0;
  std::size_t bufferEnd_ = 0;
};

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { discard(); }

  // Creates the file empty (an existing file is truncated).
  bool create(const std::string& name);
  bool isOpen() const { return fd_ >= 0; }
  // Writes all of data or returns false with lastError() set.
  bool write(Bytes data);
  // Flushes and moves back to offset 0 for rewriting the header.
  bool seekStart();
  // Flushes, forces the data to stable storage and closes; false on any
  // failure. Call once, at the end of a successful pass.
  bool finish();
  // Closes without flushing: the file is about to be deleted.
  void discard();
  int lastError() const { return error_; }
  const std::string& name() const { return name_; }

  // Tests make chosen writes fail: the hook sees the file name and the
  // number of write() calls made on that file so far, and returns an error
  // number to fail that write with, or 0. finish() asks it with kFinishCall.
  using WriteFaultHook = std::function<int(const std::string& name, std::size_t writeIndex)>;
  static constexpr std::size_t kFinishCall = static_cast<std::size_t>(-1);
  static void setWriteFaultHookForTests(WriteFaultHook hook);

 private:
  bool flush();
  bool fail(int error);

  int fd_ = -1;
  int error_ = 0;
  std::string name_;
  std::size_t writeCalls_ = 0;
  std::array<std::uint8_t, 8192> buffer_{};
  std::size_t buffered_ = 0;
};

// Writes all of data to a file descriptor, through partial writes and
// interrupted calls. False with errno set on failure.
bool writeAll(int fd, Bytes data);

}  // namespace scenery
