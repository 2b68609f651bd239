#include "editor/screens/scripted_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "editor/screens/input_wait.h"
#include "editor/screens/terminal.h"

namespace keldrin {
namespace {

bool isBlank(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' ||
         byte == '\f';
}

bool isLineBreak(unsigned char byte) {
  return byte == '\n' || byte == '\r';
}

}  // namespace

std::optional<unsigned char> StringByteSource::nextByte() {
  if (position_ >= bytes_.size()) return std::nullopt;
  return static_cast<unsigned char>(bytes_[position_++]);
}

std::optional<unsigned char> FdByteSource::nextByte() {
  if (start_ == end_ && !refill()) return std::nullopt;
  return buffer_[start_++];
}

bool FdByteSource::refill() {
  for (;;) {
    if (ended_) return false;
    InputWait wait = waitForInput(fd_, -1);
    if (wait == InputWait::Interrupted) return false;
    if (wait == InputWait::Failed) {
      readError_ = errno;
      ended_ = true;
      return false;
    }
    ssize_t count = ::read(fd_, buffer_, sizeof buffer_);
    if (count > 0) {
      start_ = 0;
      end_ = static_cast<std::size_t>(count);
      return true;
    }
    // EINTR: the loop's check ends the input when an interrupting signal
    // broke the read, and reads again after any other signal.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) readError_ = errno;
    ended_ = true;
    return false;
  }
}

bool FdByteSource::byteArrivesWithin(int timeoutMs) {
  if (start_ < end_) return true;
  if (ended_) return false;
  InputWait wait = waitForInput(fd_, timeoutMs);
  if (wait == InputWait::Failed) readError_ = errno;
  return wait == InputWait::Ready;
}

std::optional<unsigned char> ScriptedInput::nextByte() {
  if (interruptNoted()) return std::nullopt;
  std::optional<unsigned char> byte = source_.nextByte();
  if (lineFeedMayFollow_) {
    lineFeedMayFollow_ = false;
    if (byte == '\n') byte = source_.nextByte();
  }
  return byte;
}

int ScriptedInput::readKey() {
  std::optional<unsigned char> byte = nextByte();
  if (!byte) return kKeyEndOfInput;
  if (isLineBreak(*byte)) return kKeyEnter;
  return *byte;
}

std::optional<std::string> ScriptedInput::readWord(std::size_t maxLength) {
  std::optional<unsigned char> byte = nextByte();
  while (byte && isBlank(*byte)) byte = nextByte();
  if (!byte) return std::nullopt;
  std::string word;
  for (; byte && !isBlank(*byte); byte = nextByte()) {
    if (word.size() < maxLength) word.push_back(static_cast<char>(*byte));
  }
  while (byte && !isLineBreak(*byte)) byte = nextByte();
  lineFeedMayFollow_ = byte == '\r';
  if (interruptNoted()) return std::nullopt;
  return word;
}

}  // namespace keldrin
