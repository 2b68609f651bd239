// The editor's record reads and writes of one file, over the one record
// buffer. A reader turns each damaged read into the run's failure, with the
// file's name and the site number of the read; a writer counts the bytes
// written, the source of every new section offset, and refuses to pass the
// 65535 bytes a 16-bit offset can reach.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

#include "files/input_file.h"
#include "files/output_file.h"
#include "scenery/layout.h"
#include "scenery/record_stream.h"

namespace keldrin {

struct ReadSites {
  int header;
  int description;
  int head;  // a head cut short, or a length outside 7..16391
  int body;
};

struct WriteSites {
  int header;  // also the final header and the finish
  int description;
  int record;
  int endByte;
};

class RecordReader {
 public:
  // `failureForm` holds the site's %d, then the file name's %s.
  RecordReader(files::InputFile& file, scenery::RecordBuffer& buffer, const ReadSites& sites,
               const char* failureForm)
      : source_(file), stream_(source_, buffer), sites_(sites), failureForm_(failureForm) {}

  // The name the failures give.
  void setName(const std::string& name) { name_ = name; }
  // Reads from `file` from now on instead, which must outlive the reads.
  void readFrom(files::InputFile& file) { source_.readFrom(file); }
  // The file it reads.
  files::InputFile& file() const { return source_.file(); }
  // 42 bytes from the current position.
  void readHeader(scenery::SceneryHeader& header);
  // The 31-byte description text at an absolute offset, into the buffer.
  void readDescription(std::uint16_t offset);
  // Sets the read position, a section's start; a failed seek ends the run
  // with its own cause, at the site of the section's first read.
  void seek(std::uint16_t offset);
  // One record into the buffer: true, or false at the section's end byte.
  // Inline everywhere, since the pass reads every record so.
  [[gnu::always_inline]] bool readRecord() {
    if (stream_.takeHeldRecord() != 0) return true;
    scenery::ReadOutcome outcome = stream_.readRecord();
    return outcome.isRecord() || endOrFail(outcome);
  }

 private:
  class FileSource final : public scenery::ByteSource {
   public:
    explicit FileSource(files::InputFile& file) : file_(&file) {}
    void readFrom(files::InputFile& file) { file_ = &file; }
    files::InputFile& file() const { return *file_; }
    std::size_t read(scenery::MutableBytes into) override { return file_->read(into); }
    bool seek(std::uint32_t offset) override;
    int error() const override { return file_->lastError(); }
    scenery::Bytes held() const override { return file_->held(); }
    void skip(std::size_t count) override { file_->skip(count); }

   private:
    files::InputFile* file_;
  };

  // False at the end byte; any damage ends the run.
  bool endOrFail(const scenery::ReadOutcome& outcome) const;
  [[noreturn]] void fail(int site, int error) const;

  FileSource source_;
  scenery::RecordStream stream_;
  ReadSites sites_;
  const char* failureForm_;
  std::string name_;
};

class RecordWriter {
 public:
  // `failureForm` holds the file name's %s, then the site's %d.
  RecordWriter(files::OutputFile& file, scenery::RecordBuffer& buffer, const WriteSites& sites,
               const char* failureForm)
      : file_(file), buffer_(buffer), sites_(sites), failureForm_(failureForm) {}

  void setName(const std::string& name) { name_ = name; }
  const std::string& name() const { return name_; }
  // At the file's current position; the position becomes 42.
  void writeHeader(const scenery::SceneryHeader& header);
  // Over the placeholder at the file's start, once the rest is written.
  void rewriteHeader(const scenery::SceneryHeader& header);
  void writeDescription(scenery::Bytes description);
  // The record in the buffer, length() bytes; a short one as the buffer's
  // block, straight into the file's buffer. Inline, since the pass writes
  // every record so.
  [[gnu::always_inline]] void writeRecord() {
    std::uint16_t length = buffer_.length();
    scenery::MutableBytes room;
    if (length > scenery::RecordBuffer::kBlockSize ||
        (room = file_.room(scenery::RecordBuffer::kBlockSize)).empty())
      return put(buffer_.record(), sites_.record);
    checkRoom(length, sites_.record);
    buffer_.copyBlockTo(room);
    file_.advance(length);
    position_ = static_cast<std::uint16_t>(position_ + length);
  }
  void writeEndByte();
  // The offset at which the next byte will be written.
  std::uint16_t position() const { return position_; }
  // The failure at the header's site, for a failed finish.
  [[noreturn]] void failFinish() const { fail(sites_.header, file_.lastError()); }

 private:
  // Offsets are 16 bits: a file cannot grow past 65535 bytes. Inline with
  // put(), since the pass writes every record so.
  void checkRoom(std::size_t count, int site) const {
    if (position_ + count > scenery::kMaxFileSize) fail(site, EFBIG);
  }
  void put(scenery::Bytes data, int site) {
    checkRoom(data.size(), site);
    if (!file_.write(data)) fail(site, file_.lastError());
    position_ = static_cast<std::uint16_t>(position_ + data.size());
  }
  [[noreturn]] void fail(int site, int error) const;

  files::OutputFile& file_;
  scenery::RecordBuffer& buffer_;
  WriteSites sites_;
  const char* failureForm_;
  std::string name_;
  std::uint16_t position_ = 0;
};

}  // namespace keldrin
