#include "editor/control/nothing_taken.h"

namespace keldrin {

const char* const kNothingTakenText = "the group holds no record of the chosen sections and types";

std::string nothingTakenNotice(const RunContext& run, OperationCode operation,
                               const RecordCounts& counts) {
  // Move All and Paste take every record, or the CUT file's.
  if (operation == OperationCode::MoveAll || operation == OperationCode::Paste) return "";
  if (counts.taken() != 0) return "";
  return run.plan.names.scenery + ": " + kNothingTakenText;
}

}  // namespace keldrin
