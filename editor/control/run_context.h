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
#include "files/leftover_temporaries.h"

namespace keldrin {

struct RunContext {
  RunContext(Terminal& terminal, files::FileSystem& system)
      : screen(terminal),
        files(system),
        ownRecord(std::make_unique<scenery::RecordBuffer>()),
        record(*ownRecord) {}
  // A run among several of one command: the folders' listings for leftover
  // temporaries are the command's, each folder listed once, and so is the
  // record buffer, not cleared anew for each scenery.
  RunContext(Terminal& terminal, files::FileSystem& system, files::LeftoverTemporaries& shared,
             scenery::RecordBuffer& sharedRecord)
      : screen(terminal), files(system), leftovers(shared), record(sharedRecord) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Terminal& screen;
  // Every file of the run is opened, renamed and removed through it.
  files::FileSystem& files;
  RunPlan plan;
  files::LeftoverTemporaries ownLeftovers;
  // Where the run looks for temporaries that killed runs left.
  files::LeftoverTemporaries& leftovers = ownLeftovers;
  // The record buffer every pass of the run reads into and writes from;
  // large, so on the heap.
  std::unique_ptr<scenery::RecordBuffer> ownRecord;  // null when the command's is used
  scenery::RecordBuffer& record;
  // The scenery file, open and locked from the start of the run to its end.
  ScenerySource source{files, leftovers};
  // Large (the file buffers), so on the heap; a Reorder's second pass gets
  // a fresh one, and the first pass is kept until the end for its MAP
  // file, which the end of the run commits.
  std::unique_ptr<Pass> pass = std::make_unique<Pass>(files, leftovers, record);
  std::unique_ptr<Pass> firstPass;
  // What a run that made its edit must still tell: a step after the
  // scenery's rename that failed. Empty when there is none.
  std::string warning;
};

}  // namespace keldrin
