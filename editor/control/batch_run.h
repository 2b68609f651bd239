// An edit without the screen: the answers given on the command line make
// the run's plan, the passes run as they do under the screen's questions,
// and what became of the records of each section is told in one line per
// section. A dry run does all of it but put the outputs in place, over a
// file system that writes nothing to the disk.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor/control/program_options.h"
#include "files/file_system.h"

namespace keldrin {

struct BatchOutcome {
  int status = 0;       // 0 when the edit was made (or would be); 1 when it failed
  std::string summary;  // the account of run_summary.h, for standard output
  std::string failure;  // the failure in the screen's words, for standard error
  // An edit made whose last step failed (a folder not synced), in words
  // for standard error; the status stays 0.
  std::string warning;
  // The edit's group took no record: "TOWN.SC1: the group holds ...".
  std::string nothingTaken;
};

// Edits the scenery named `given` (as on the screen: ".SC1" added when it
// has no extension) with the answers; everything through `files`, which a
// dry run reads only.
BatchOutcome runWithoutScreen(files::FileSystem& files, const std::string& given,
                              const BatchAnswers& answers);

// What a run over several sceneries tells of each as it is done: the name
// as given and its outcome.
using BatchTeller = std::function<void(const std::string& given, const BatchOutcome& outcome)>;

// Edits each scenery in turn exactly as a run of its own would (its own
// lock, transaction and backup); one that cannot be edited is left as it
// was and the others go on. Nothing is kept from one to the next but, for
// each folder, the names in it that could be leftover temporaries (listed
// once for all the sceneries there), so the memory does not grow with
// their number. A signal that interrupts one
// ends the run there. Returns 0 when every edit was made (or would be),
// else 1.
int runEachWithoutScreen(files::FileSystem& files, const std::vector<std::string>& sceneries,
                         const BatchAnswers& answers, const BatchTeller& tell);

}  // namespace keldrin
