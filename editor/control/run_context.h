// What the questions and the passes of one run share: the terminal, the
// run's plan, and the pass under way.
#pragma once

#include <memory>
#include <string>

#include "editor/core/pass.h"
#include "editor/core/plan.h"
#include "editor/core/scenery_source.h"
#include "editor/screens/terminal.h"
#include "files/file_system.h"

namespace keldrin {

struct RunContext {
  RunContext(Terminal& terminal, files::FileSystem& system) : screen(terminal), files(system) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Terminal& screen;
  // Every file of the run is opened, renamed and removed through it.
  files::FileSystem& files;
  RunPlan plan;
  // The scenery file, open and locked from the start of the run to its end.
  ScenerySource source{files};
  // Large (the record buffer and the file buffers), so on the heap; a
  // Reorder's second pass gets a fresh one, and the first pass is kept
  // until the end for its MAP file, which the end of the run commits.
  std::unique_ptr<Pass> pass = std::make_unique<Pass>(files);
  std::unique_ptr<Pass> firstPass;
  // What a run that made its edit must still tell: a step after the
  // scenery's rename that failed. Empty when there is none.
  std::string warning;
};

}  // namespace keldrin
