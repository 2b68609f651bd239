#include "editor/core/run_failure.h"

namespace keldrin {

RunFailure openFailure(const char* what, const std::string& name, int errorNumber) {
  return RunFailure::withReason(std::string("Unable to open ") + what + " file " + name + " : ",
                                errorNumber);
}

}  // namespace keldrin
