// What a pass reads: the source (the scenery file, or a Reorder's
// intermediate file) and, under Paste, the CUT file, both into the one
// record buffer. Every failure ends the run with the message and site
// number of the read that failed; an interrupting signal abandons it
// between two records.
#pragma once

#include <cstdint>
#include <string>

#include "scenery/file_io.h"
#include "scenery/layout.h"
#include "scenery/record_stream.h"

namespace keldrin {

// A stream's failure as the run's failure: the text in the stream's form,
// with its file name and the site, thrown.
class StreamFailure final : public scenery::StreamFailureHandler {
 public:
  // `form` holds the site's %d and the name's %s in the order of `siteFirst`.
  StreamFailure(const char* form, bool siteFirst) : form_(form), siteFirst_(siteFirst) {}
  void setName(const std::string& name) { name_ = name; }
  [[noreturn]] void streamFailed(int site, int error) override;

 private:
  const char* form_;
  bool siteFirst_;
  std::string name_;
};

class PassInputs {
 public:
  explicit PassInputs(scenery::RecordBuffer& record);
  PassInputs(const PassInputs&) = delete;
  PassInputs& operator=(const PassInputs&) = delete;

  // Opens the source; `what` names it in the failure ("source",
  // "intermediate").
  void openSource(const std::string& name, const char* what);
  void openCut(const std::string& name);
  void closeSource() { sourceFile_.close(); }

  void readSourceHeader(scenery::SceneryHeader& header) { source_.readHeader(header); }
  // The 31-byte description text at an absolute offset, into the buffer.
  void readDescription(std::uint16_t offset) { source_.readDescription(offset); }
  void seekSource(std::uint16_t offset) { source_.seek(offset); }
  // The next record into the buffer; false at the section's end byte.
  bool readSourceRecord();

  void readCutHeader(scenery::SceneryHeader& header) { cut_.readHeader(header); }
  void seekCut(std::uint16_t offset) { cut_.seek(offset); }
  bool readCutRecord();

 private:
  scenery::InputFile sourceFile_;
  scenery::InputFile cutFile_;
  StreamFailure sourceFailure_;
  StreamFailure cutFailure_;
  scenery::RecordReader source_;
  scenery::RecordReader cut_;
};

}  // namespace keldrin
