#include "scenery/record_stream.h"

#include <algorithm>

namespace scenery {

void RecordBuffer::clearFrom(std::size_t from) {
  std::size_t end = std::max(usedEnd_, std::min(kFieldArea, bytes_.size()));
  if (from < end)
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(from),
              bytes_.begin() + static_cast<std::ptrdiff_t>(end), 0);
  usedEnd_ = std::min(from, usedEnd_);
}

void RecordBuffer::markUsed(std::size_t end) {
  usedEnd_ = std::max(usedEnd_, end);
}

std::size_t MemorySource::read(MutableBytes into) {
  std::size_t take = position_ < file_.size() ? std::min(into.size(), file_.size() - position_) : 0;
  std::copy_n(file_.begin() + static_cast<std::ptrdiff_t>(position_), take, into.begin());
  position_ += take;
  return take;
}

bool MemorySource::seek(std::uint32_t offset) {
  position_ = offset;
  return true;
}

bool RecordStream::seek(std::uint32_t offset) {
  position_ = offset;
  return source_.seek(offset);
}

std::size_t RecordStream::readBytes(MutableBytes into) {
  std::size_t got = source_.read(into);
  position_ += static_cast<std::uint32_t>(got);
  return got;
}

ReadOutcome RecordStream::readRecord() {
  ReadOutcome outcome;
  outcome.offset = position_;
  MutableBytes bytes = buffer_.bytes();
  buffer_.markUsed(kRecordHeadSize);
  outcome.headBytes = readBytes(bytes.first(kRecordHeadSize));
  if (outcome.headBytes > 0 && bytes[kKindAt] == kEndByte) {
    outcome.status = ReadStatus::SectionEnd;
    return outcome;
  }
  if (outcome.headBytes < kRecordHeadSize) {
    outcome.status = ReadStatus::ShortHead;
    outcome.error = source_.error();
    return outcome;
  }
  outcome.length = recordLength(bytes);
  if (!validRecordLength(outcome.length)) {
    outcome.status = ReadStatus::BadLength;
    return outcome;
  }
  buffer_.clearFrom(outcome.length);
  buffer_.markUsed(outcome.length);
  std::size_t bodyLength = outcome.length - kRecordHeadSize;
  if (readBytes(bytes.subspan(kRecordHeadSize, bodyLength)) != bodyLength) {
    outcome.status = ReadStatus::ShortBody;
    outcome.error = source_.error();
    return outcome;
  }
  outcome.status = ReadStatus::Record;
  return outcome;
}

}  // namespace scenery
