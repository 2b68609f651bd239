// An edit without the screen: the answers given on the command line make
// the run's plan, the passes run as they do under the screen's questions,
// and what became of the records of each section is told in one line per
// section. A dry run does all of it but put the outputs in place, over a
// file system that writes nothing to the disk.
#pragma once

#include <string>

#include "editor/control/program_options.h"
#include "files/file_system.h"

namespace keldrin {

struct BatchOutcome {
  int status = 0;       // 0 when the edit was made (or would be); 1 when it failed
  std::string summary;  // the account of run_summary.h, for standard output
  std::string failure;  // the failure in the screen's words, for standard error
};

// Edits the scenery named `given` (as on the screen: ".SC1" added when it
// has no extension) with the answers; everything through `files`, which a
// dry run reads only.
BatchOutcome runWithoutScreen(files::FileSystem& files, const std::string& given,
                              const BatchAnswers& answers);

}  // namespace keldrin
