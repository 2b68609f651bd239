#include "scenery/record_stream.h"

#include <algorithm>
#include <cerrno>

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

bool RecordReader::InputFileSource::seek(std::uint32_t offset) {
  file_.seek(offset);
  return true;
}

void RecordReader::fail(int site, int error) {
  reportStreamFailure(onFailure_, site, error);
}

void RecordReader::readHeader(SceneryHeader& header) {
  if (stream_.readBytes(header.bytes) != kHeaderSize) fail(sites_.header, input_.error());
}

void RecordReader::readDescription(std::uint16_t offset) {
  stream_.seek(offset);
  MutableBytes description = stream_.buffer().bytes().first(kDescriptionSize);
  stream_.buffer().markUsed(kDescriptionSize);
  if (stream_.readBytes(description) != kDescriptionSize) fail(sites_.description, input_.error());
}

bool RecordReader::readRecord() {
  ReadOutcome outcome = stream_.readRecord();
  switch (outcome.status) {
    case ReadStatus::Record:
      return true;
    case ReadStatus::SectionEnd:
      return false;
    case ReadStatus::ShortHead:
      fail(sites_.head, outcome.error);
    case ReadStatus::BadLength:
      fail(sites_.head, EINVAL);
    case ReadStatus::ShortBody:
      fail(sites_.body, outcome.error);
  }
  fail(sites_.head, EINVAL);
}

void RecordWriter::put(Bytes data, int site) {
  // Offsets are 16 bits: a file cannot grow past 65535 bytes.
  if (position_ + data.size() > kMaxFileSize) reportStreamFailure(onFailure_, site, EFBIG);
  if (!file_.write(data)) reportStreamFailure(onFailure_, site, file_.lastError());
  position_ = static_cast<std::uint16_t>(position_ + data.size());
}

void RecordWriter::writeHeader(const SceneryHeader& header) {
  position_ = 0;
  put(header.bytes, sites_.header);
}

void RecordWriter::writeDescription(Bytes description) {
  put(description.first(kDescriptionSize), sites_.description);
}

void RecordWriter::writeRecord() {
  put(buffer_.record(), sites_.record);
}

void RecordWriter::writeEndByte() {
  static constexpr std::uint8_t kEnd[] = {kEndByte};
  put(kEnd, sites_.endByte);
}

}  // namespace scenery
