/*
 * Sets up a run's four record streams and turns a failure in one of them into a message and the
 * end of the run. Each stream has its own file, site numbers and failure handler, but all four
 * share one record buffer. The handler gets the site and the error, words the message by its form,
 * shows it and then aborts.
 */
#include "editor/control/run_state.h"

#include <cstdio>

#include "editor/control/working_files.h"
#include "editor/screens/screen_frame.h"

namespace keldrin {
namespace {

// Site numbers of the failures of each stream; they identify the failing
// operation in the message.
constexpr scenery::ReadSites kSourceReadSites{2609, 2584, 2641, 2652};
constexpr scenery::ReadSites kCutReadSites{2514, 0, 2546, 2557};
constexpr scenery::WriteSites kDestinationWriteSites{3180, 3127, 3250, 3154};
constexpr scenery::WriteSites kCutWriteSites{3047, 3021, 3073, 3100};

}  // namespace

scenery::Location MarkerSlot::location() const {
  return scenery::recordLocation(scenery::SectionKind::Objects, bytes);
}

// The buffer, files and handlers are declared before the streams in Run, so they are built first;
// keep that order.
Run::Run(Terminal& terminal)
    : screen(terminal),
      source(sourceFile, record, kSourceReadSites, sourceFailure),
      destination(destinationFile, record, kDestinationWriteSites, destinationFailure),
      cutReader(cutInputFile, record, kCutReadSites, cutReadFailure),
      cutWriter(cutOutputFile, record, kCutWriteSites, cutWriteFailure) {}

void StreamFailureMessage::streamFailed(int site, int error) {
  // The names are read here, at the failure, because the handler is built before they are filled
  // in; snprintf cuts a name too long for the buffer.
  char text[160];
  switch (form_) {
    case Form::SourceRead:
      std::snprintf(text, sizeof text, "Line %d, Unable to read source file %s:", site,
                    run_.names.source.c_str());
      break;
    case Form::CutRead:
      std::snprintf(text, sizeof text, "Line %d, Unable to read CUT file %s:", site,
                    run_.names.cut.c_str());
      break;
    case Form::DestinationWrite:
      std::snprintf(text, sizeof text, "Unable to write output file %s, Line %d",
                    run_.names.destination.c_str(), site);
      break;
    case Form::CutWrite:
      std::snprintf(text, sizeof text, "Unable to write to %s, Line %d", run_.names.cut.c_str(),
                    site);
      break;
  }
  showFailure(run_.screen, text, error);
  abortRun(run_);
}

}  // namespace keldrin
