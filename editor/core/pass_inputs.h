// What a pass reads: the source (the scenery file, or a Reorder's
// intermediate file) and, under Paste, the CUT file, both into the one
// record buffer. Every failure ends the run with the message and site
// number of the read that failed; an interrupting signal abandons it
// between two records.
#pragma once

#include <cstdint>
#include <string>

#include "editor/core/record_io.h"
#include "files/file_system.h"
#include "files/input_file.h"
#include "scenery/layout.h"
#include "scenery/record_stream.h"

namespace keldrin {

class PassInputs {
 public:
  PassInputs(files::FileSystem& system, scenery::RecordBuffer& record);
  PassInputs(const PassInputs&) = delete;
  PassInputs& operator=(const PassInputs&) = delete;

  // Reads the source from `file`, an open file it does not own, from its
  // start; `name` is the name its failures show.
  void readSourceFrom(files::InputFile& file, const std::string& name);
  // Opens a Paste's CUT file, which must be a regular file.
  void openCut(const std::string& name);
  // The files a Reorder's first pass hands over, to be read under `name`.
  files::InputFile& takeSource(const std::string& name);
  files::InputFile& takeCut(const std::string& name);

  void readSourceHeader(scenery::SceneryHeader& header) { source_.readHeader(header); }
  // The 31-byte description text at an absolute offset, into the buffer.
  void readDescription(std::uint16_t offset) { source_.readDescription(offset); }
  void seekSource(std::uint16_t offset) {
    source_.seek(offset);
    lookFrom_ = offset;
    unlooked_ = source_.file().held();
    lookStart_ = unlooked_.data();
    looking_ = true;
  }
  // The next record into the buffer; false at the section's end byte.
  bool readSourceRecord();
  // The next record, to be looked at before the next read; false at the
  // section's end byte. The records the file's buffer holds whole from the
  // section's start are looked at there, without a copy into the record
  // buffer; from the first that is not on, each is read as by
  // readSourceRecord(), with the same failures. The looks run from a
  // seekSource() to the end byte, with no other read of the source between.
  bool lookAtSourceRecord(scenery::Bytes& record);

  void readCutHeader(scenery::SceneryHeader& header) { cut_.readHeader(header); }
  void seekCut(std::uint16_t offset) { cut_.seek(offset); }
  bool readCutRecord();

 private:
  files::InputFile sourceFile_;
  files::InputFile cutFile_;
  scenery::RecordBuffer& record_;
  // The looks reach into the buffer of the file the source's reader reads,
  // past the reader and the file, which stay at `lookFrom_`: `unlooked_`
  // is what is left of the bytes held there, from `lookStart_`. Once the
  // looks stop, the reader is moved to where they left the file and reads
  // on.
  std::uint16_t lookFrom_ = 0;
  scenery::Bytes unlooked_;
  const std::uint8_t* lookStart_ = nullptr;
  bool looking_ = false;
  RecordReader source_;
  RecordReader cut_;
};

}  // namespace keldrin
