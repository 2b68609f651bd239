#include "editor/core/pass_inputs.h"

#include "editor/core/interrupt.h"
#include "editor/core/run_failure.h"

namespace keldrin {
namespace {

// Site numbers of the failures of each stream; they identify the failing
// operation in the message.
constexpr ReadSites kSourceReadSites{2609, 2584, 2641, 2652};
constexpr ReadSites kCutReadSites{2514, 0, 2546, 2557};

}  // namespace

PassInputs::PassInputs(files::FileSystem& system, scenery::RecordBuffer& record)
    : sourceFile_(system),
      cutFile_(system),
      record_(record),
      source_(sourceFile_, record, kSourceReadSites, "Line %d, Unable to read source file %s:"),
      cut_(cutFile_, record, kCutReadSites, "Line %d, Unable to read CUT file %s:") {}

void PassInputs::readSourceFrom(files::InputFile& file, const std::string& name) {
  source_.setName(name);
  source_.readFrom(file);
  // The header is read from where this leaves the file; within what the
  // file's buffer holds, no call is made.
  if (!file.seek(0)) throw openFailure("source", name, file.lastError());
}

files::InputFile& PassInputs::takeSource(const std::string& name) {
  source_.setName(name);
  return sourceFile_;
}

files::InputFile& PassInputs::takeCut(const std::string& name) {
  cut_.setName(name);
  return cutFile_;
}

void PassInputs::openCut(const std::string& name) {
  cut_.setName(name);
  if (!cutFile_.open(name)) throw openFailure("CUT", name, cutFile_.lastError());
}

bool PassInputs::readSourceRecord() {
  if (interruptRequested()) throw RunFailure::abandoned();
  return source_.readRecord();
}

bool PassInputs::lookAtSourceRecord(scenery::Bytes& record) {
  if (interruptRequested()) throw RunFailure::abandoned();
  if (looking_) {
    if (std::uint16_t length = scenery::wholeRecordLength(unlooked_)) {
      record = unlooked_.first(length);
      unlooked_ = unlooked_.subspan(length);
      return true;
    }
    // A move within the file's buffer, so no system call is made. The
    // sum stays within the file, which is at most 65535 bytes.
    looking_ = false;
    std::size_t lookedPast = static_cast<std::size_t>(unlooked_.data() - lookStart_);
    if (lookedPast > 0) source_.seek(static_cast<std::uint16_t>(lookFrom_ + lookedPast));
  }
  record = record_.bytes();
  return source_.readRecord();
}

bool PassInputs::readCutRecord() {
  if (interruptRequested()) throw RunFailure::abandoned();
  return cut_.readRecord();
}

}  // namespace keldrin
