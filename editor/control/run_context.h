// What the questions and the passes of one run share: the terminal, the
// run's plan, and the pass under way.
#pragma once

#include <memory>

#include "editor/core/pass.h"
#include "editor/core/plan.h"
#include "editor/screens/terminal.h"

namespace keldrin {

struct RunContext {
  explicit RunContext(Terminal& terminal) : screen(terminal) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Terminal& screen;
  RunPlan plan;
  // Large (the record buffer and the file buffers), so on the heap; a
  // Reorder's second pass gets a fresh one.
  std::unique_ptr<Pass> pass = std::make_unique<Pass>();
};

}  // namespace keldrin
