#include "editor/core/pass_inputs.h"

#include <cstdio>

#include "editor/core/interrupt.h"
#include "editor/core/run_failure.h"

namespace keldrin {
namespace {

// Site numbers of the failures of each stream; they identify the failing
// operation in the message.
constexpr scenery::ReadSites kSourceReadSites{2609, 2584, 2641, 2652};
constexpr scenery::ReadSites kCutReadSites{2514, 0, 2546, 2557};

}  // namespace

void StreamFailure::streamFailed(int site, int error) {
  char text[200];
  if (siteFirst_)
    std::snprintf(text, sizeof text, form_, site, name_.c_str());
  else
    std::snprintf(text, sizeof text, form_, name_.c_str(), site);
  throw RunFailure::withReason(text, error);
}

PassInputs::PassInputs(scenery::RecordBuffer& record)
    : sourceFailure_("Line %d, Unable to read source file %s:", true),
      cutFailure_("Line %d, Unable to read CUT file %s:", true),
      source_(sourceFile_, record, kSourceReadSites, sourceFailure_),
      cut_(cutFile_, record, kCutReadSites, cutFailure_) {}

void PassInputs::openSource(const std::string& name, const char* what) {
  sourceFailure_.setName(name);
  if (!sourceFile_.open(name)) throw openFailure(what, name, sourceFile_.lastError());
}

void PassInputs::openCut(const std::string& name) {
  cutFailure_.setName(name);
  if (!cutFile_.open(name)) throw openFailure("CUT", name, cutFile_.lastError());
}

bool PassInputs::readSourceRecord() {
  if (interruptRequested()) throw RunFailure::abandoned();
  return source_.readRecord();
}

bool PassInputs::readCutRecord() {
  if (interruptRequested()) throw RunFailure::abandoned();
  return cut_.readRecord();
}

}  // namespace keldrin
