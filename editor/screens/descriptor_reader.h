// The one buffered reader of the editor's input descriptor: the keyboard
// of a terminal, read a key at a time, and a script on standard input, read
// byte after byte.
#pragma once

#include <cstddef>
#include <optional>

#include "editor/screens/input_wait.h"
#include "editor/screens/scripted_input.h"

namespace keldrin {

// A file descriptor read with read(2) through a fixed buffer. The end of
// the file or a failed read ends the input for good; while an interrupt is
// noted (a read broken by EINTR included) it gives no bytes either.
class DescriptorReader final : public ByteSource {
 public:
  enum class Wait { kByte, kTimedOut, kInterrupted, kWoken, kEnded };

  explicit DescriptorReader(int fd) : fd_(fd) {}

  // Waits at most timeoutMs (for ever when negative) for a byte; kByte when
  // take() has one. The `waking` signals end the wait early too.
  Wait wait(int timeoutMs, WakingSignals waking = {});
  unsigned char take() { return buffer_[start_++]; }
  // Forgets the bytes read and not yet taken.
  void forgetBuffered() { start_ = end_ = 0; }

  // The next byte, waiting for ever; nullopt at the end of the input and
  // on an interrupt.
  std::optional<unsigned char> nextByte() override;

  int fd() const { return fd_; }
  // errno of the read that failed; 0 when the input ended normally.
  int readError() const { return readError_; }

 private:
  int fd_;
  unsigned char buffer_[256];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  int readError_ = 0;
};

}  // namespace keldrin
