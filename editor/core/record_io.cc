/*
 * Handles headers, descriptions, end bytes and failures for the reader and writer whose per-record
 * paths are inline in the header. Reads go through the stream, whose outcomes endOrFail() turns
 * into a result or a thrown failure; writes go through put(), which checks the size limit and
 * advances position_.
 */
#include "editor/core/record_io.h"

#include <cerrno>
#include <cstdio>

#include "editor/core/run_failure.h"

namespace keldrin {

bool RecordReader::FileSource::seek(std::uint32_t offset) {
  return file_->seek(offset);
}

void RecordReader::fail(int site, int error) const {
  char text[200];
  std::snprintf(text, sizeof text, failureForm_, site, name_.c_str());
  throw RunFailure::withReason(text, error);
}

void RecordReader::readHeader(scenery::SceneryHeader& header) {
  // An error of 0 is worded by withReason() as "Unexpected end of file".
  if (stream_.readBytes(header.bytes) != scenery::kHeaderSize) fail(sites_.header, source_.error());
}

void RecordReader::seek(std::uint16_t offset) {
  if (!stream_.seek(offset)) fail(sites_.head, source_.error());
}

void RecordReader::readDescription(std::uint16_t offset) {
  if (!stream_.seek(offset)) fail(sites_.description, source_.error());
  // The text overwrites the record last read, which must be written out before this call.
  scenery::MutableBytes description = stream_.buffer().bytes().first(scenery::kDescriptionSize);
  stream_.buffer().markUsed(scenery::kDescriptionSize);
  if (stream_.readBytes(description) != scenery::kDescriptionSize)
    fail(sites_.description, source_.error());
}

bool RecordReader::endOrFail(const scenery::ReadOutcome& outcome) const {
  switch (outcome.status) {
    case scenery::ReadStatus::Record:
      return true;
    case scenery::ReadStatus::SectionEnd:
      return false;
    case scenery::ReadStatus::ShortHead:
      fail(sites_.head, outcome.error);
    // The read itself succeeded, so there is no system error to show; a length of 6 or 16392 ends
    // here with EINVAL.
    case scenery::ReadStatus::BadLength:
      fail(sites_.head, EINVAL);
    case scenery::ReadStatus::ShortBody:
      fail(sites_.body, outcome.error);
  }
  fail(sites_.head, EINVAL);
}

void RecordWriter::fail(int site, int error) const {
  char text[200];
  std::snprintf(text, sizeof text, failureForm_, name_.c_str(), site);
  throw RunFailure::withReason(text, error);
}

void RecordWriter::writeHeader(const scenery::SceneryHeader& header) {
  position_ = 0;
  put(header.bytes, sites_.header);
}

void RecordWriter::rewriteHeader(const scenery::SceneryHeader& header) {
  // Bypasses put(), so position_ still tells the end of the written data.
  if (!file_.rewriteStart(header.bytes)) fail(sites_.header, file_.lastError());
}

void RecordWriter::writeDescription(scenery::Bytes description) {
  // `description` must hold at least 31 bytes; any beyond them are not written.
  put(description.first(scenery::kDescriptionSize), sites_.description);
}

void RecordWriter::writeEndByte() {
  static constexpr std::uint8_t kEnd[] = {scenery::kEndByte};
  put(kEnd, sites_.endByte);
}

}  // namespace keldrin
