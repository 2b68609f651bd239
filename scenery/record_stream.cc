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

void RecordReader::fail(int site, int error) {
  reportStreamFailure(onFailure_, site, error);
}

void RecordReader::readHeader(SceneryHeader& header) {
  if (file_.read(header.bytes) != kHeaderSize) fail(sites_.header, file_.lastError());
}

void RecordReader::readDescription(std::uint16_t offset) {
  file_.seek(offset);
  buffer_.markUsed(kDescriptionSize);
  if (file_.read(buffer_.bytes().first(kDescriptionSize)) != kDescriptionSize)
    fail(sites_.description, file_.lastError());
}

bool RecordReader::readRecord() {
  MutableBytes bytes = buffer_.bytes();
  buffer_.markUsed(kRecordHeadSize);
  std::size_t headRead = file_.read(bytes.first(kRecordHeadSize));
  // The last end byte of a file is its last byte, so a short head that
  // starts with it still ends the section.
  if (headRead > 0 && bytes[kKindAt] == kEndByte) return false;
  if (headRead < kRecordHeadSize) fail(sites_.head, file_.lastError());
  std::uint16_t length = recordLength(bytes);
  if (!validRecordLength(length)) fail(sites_.head, EINVAL);
  buffer_.clearFrom(length);
  buffer_.markUsed(length);
  std::size_t bodyLength = length - kRecordHeadSize;
  if (file_.read(bytes.subspan(kRecordHeadSize, bodyLength)) != bodyLength)
    fail(sites_.body, file_.lastError());
  return true;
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
