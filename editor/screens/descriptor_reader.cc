#include "editor/screens/descriptor_reader.h"

#include <unistd.h>

#include <cerrno>

namespace keldrin {

DescriptorReader::Wait DescriptorReader::wait(int timeoutMs, WakingSignals waking) {
  for (;;) {
    // Once the run is interrupted, not even the bytes read already are keys.
    if (interruptNoted()) return Wait::kInterrupted;
    if (start_ < end_) return Wait::kByte;
    if (ended_) return Wait::kEnded;
    InputWait ready = waitForInput(fd_, timeoutMs, waking);
    if (ready == InputWait::Interrupted) return Wait::kInterrupted;
    if (ready == InputWait::Woken) return Wait::kWoken;
    if (ready == InputWait::TimedOut) return Wait::kTimedOut;
    if (ready == InputWait::Failed) {
      readError_ = errno;
      ended_ = true;
      continue;
    }
    ssize_t count = ::read(fd_, buffer_, sizeof buffer_);
    if (count > 0) {
      start_ = 0;
      end_ = static_cast<std::size_t>(count);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      // EINTR: the wait's check ends the input when an interrupting signal
      // broke the read, and reads again after any other signal.
      if (count < 0) readError_ = errno;
      ended_ = true;
    }
  }
}

std::optional<unsigned char> DescriptorReader::nextByte() {
  if (wait(-1) != Wait::kByte) return std::nullopt;
  return take();
}

}  // namespace keldrin
