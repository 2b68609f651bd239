/*
 * Moves records from a source's bytes into the one record buffer, and falls back to reading head
 * and body apart when the bytes at hand do not begin with a whole record. The stream takes held
 * bytes without telling the source, so its own offset runs ahead until catchUpSource() settles the
 * count; reads and seeks of the source come after that. The buffer remembers how far it was
 * filled, which lets it clear just the stale part.
 */
#include "scenery/record_stream.h"

#include <algorithm>

namespace scenery {

void RecordBuffer::clearFrom(std::size_t from) {
  // Fields may be set anywhere in the first 64 bytes, even past a short record's end, so these are
  // cleared although less is marked: with 30 bytes marked, clearing from 20 zeroes 20 to 63.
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
  // A seek may have gone past the end, where the subtraction would wrap round; the test gives a
  // count of 0 there.
  std::size_t take = position_ < file_.size() ? std::min(into.size(), file_.size() - position_) : 0;
  std::copy_n(file_.begin() + static_cast<std::ptrdiff_t>(position_), take, into.begin());
  position_ += take;
  return take;
}

Bytes MemorySource::held() const {
  return position_ < file_.size() ? file_.subspan(position_) : Bytes();
}

bool MemorySource::seek(std::uint32_t offset) {
  position_ = offset;
  return true;
}

bool RecordStream::seek(std::uint32_t offset) {
  catchUpSource();
  position_ = offset;
  return source_.seek(offset);
}

std::size_t RecordStream::readBytes(MutableBytes into) {
  catchUpSource();
  std::size_t got = source_.read(into);
  position_ += static_cast<std::uint32_t>(got);
  return got;
}

void RecordStream::catchUpSource() {
  if (untold_ > 0) source_.skip(untold_);
  untold_ = 0;
  held_ = {};
  viewing_ = false;
}

ReadOutcome RecordStream::readRecordOtherwise() {
  // An end byte is taken from the held bytes too, even the file's last;
  // anything else, damage included, is read head first.
  if (!viewing_) {
    held_ = source_.held();
    viewing_ = true;
    // The second call finds the record in held_ and takes it inline, so this goes no deeper.
    if (wholeRecordLength(held_) != 0) return readRecord();
  }
  if (!held_.empty() && held_[kKindAt] == kEndByte) return takeHeldEndByte();
  catchUpSource();
  return readRecordInParts();
}

ReadOutcome RecordStream::takeHeldEndByte() {
  // As a read of the head would: up to 7 bytes into the buffer, but no
  // more than the source holds, so that the file's last byte ends its
  // section without a read that would find nothing more.
  ReadOutcome outcome;
  outcome.offset = position_;
  outcome.headBytes = std::min(held_.size(), kRecordHeadSize);
  buffer_.markUsed(kRecordHeadSize);
  std::copy_n(held_.begin(), outcome.headBytes, buffer_.bytes().begin());
  untold_ += outcome.headBytes;
  position_ += static_cast<std::uint32_t>(outcome.headBytes);
  catchUpSource();
  return outcome;
}

ReadOutcome RecordStream::readRecordInParts() {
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
  // The old record's tail is zeroed before the new body arrives. clearFrom() leaves the used mark
  // at this length or lower, and markUsed() then raises it to the length exactly.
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
