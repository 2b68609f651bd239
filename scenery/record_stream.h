// Whole units of the layout moved between files and the one record buffer:
// the header, the description text, one record, the end byte. A reader
// checks the framing of every record; a writer counts the bytes written,
// the source of every new section offset, and refuses to pass the 65535
// bytes a 16-bit offset can reach. Every failure goes to the stream's
// failure handler, with the site number of the operation that failed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "scenery/file_io.h"
#include "scenery/layout.h"

namespace scenery {

// Holds the record being worked on: a head and a body of up to 16384 bytes.
// The bytes beyond the record last read read as zero, so a record too
// short for a field reads that field as zero, never as a stale byte.
class RecordBuffer {
 public:
  MutableBytes bytes() { return bytes_; }
  Bytes bytes() const { return bytes_; }
  std::uint16_t length() const { return recordLength(bytes_); }
  // The record as it will be written: its first length() bytes.
  Bytes record() const { return Bytes(bytes_).first(length()); }
  // Zeroes everything from `from` on that may hold bytes of an earlier use.
  void clearFrom(std::size_t from);
  // Notes that bytes up to `end` now hold data.
  void markUsed(std::size_t end);

 private:
  // Fields the editor may set lie within this many bytes of the start, even
  // in a record shorter than the field's offset.
  static constexpr std::size_t kFieldArea = 64;

  std::array<std::uint8_t, kRecordBufferSize> bytes_{};
  std::size_t usedEnd_ = 0;
};

// Called with the site number of the failed operation and the system's error
// number (0 for a read cut short by the end of the file). It must not return:
// the run is abandoned.
class StreamFailureHandler {
 public:
  virtual ~StreamFailureHandler() = default;
  [[noreturn]] virtual void streamFailed(int site, int error) = 0;
};

// Calls the handler; a handler that returned would let a failed transfer
// pass, so that is refused.
[[noreturn]] inline void reportStreamFailure(StreamFailureHandler& handler, int site, int error) {
  handler.streamFailed(site, error);
  throw std::logic_error("stream failure handler returned");
}

struct ReadSites {
  int header;
  int description;
  int head;  // a head cut short, or a length outside 7..16391
  int body;
};

struct WriteSites {
  int header;
  int description;
  int record;
  int endByte;
};

class RecordReader {
 public:
  RecordReader(InputFile& file, RecordBuffer& buffer, const ReadSites& sites,
               StreamFailureHandler& onFailure)
      : file_(file), buffer_(buffer), sites_(sites), onFailure_(onFailure) {}

  // 42 bytes from the current position.
  void readHeader(SceneryHeader& header);
  // The 31-byte description text at an absolute offset, into the buffer.
  void readDescription(std::uint16_t offset);
  // Sets the read position; not checked, as a failed seek shows in the read.
  void seek(std::uint16_t offset) { file_.seek(offset); }
  // One record into the buffer: true, or false at the section's end byte.
  bool readRecord();

 private:
  [[noreturn]] void fail(int site, int error);

  InputFile& file_;
  RecordBuffer& buffer_;
  ReadSites sites_;
  StreamFailureHandler& onFailure_;
};

class RecordWriter {
 public:
  RecordWriter(OutputFile& file, RecordBuffer& buffer, const WriteSites& sites,
               StreamFailureHandler& onFailure)
      : file_(file), buffer_(buffer), sites_(sites), onFailure_(onFailure) {}

  // At the file's current position; the position becomes 42.
  void writeHeader(const SceneryHeader& header);
  void writeDescription(Bytes description);
  // The record in the buffer, length() bytes.
  void writeRecord();
  void writeEndByte();
  // The offset at which the next byte will be written.
  std::uint16_t position() const { return position_; }

 private:
  void put(Bytes data, int site);

  OutputFile& file_;
  RecordBuffer& buffer_;
  WriteSites sites_;
  StreamFailureHandler& onFailure_;
  std::uint16_t position_ = 0;
};

}  // namespace scenery
