#include "editor/core/run_failure.h"

#include "files/errors.h"

namespace keldrin {

RunFailure RunFailure::withReason(std::string text, int errorNumber) {
  return RunFailure(Form::WithReason, std::move(text),
                    errorNumber != 0 ? files::errorText(errorNumber) : "Unexpected end of file");
}

RunFailure openFailure(const char* what, const std::string& name, int errorNumber) {
  return RunFailure::withReason(std::string("Unable to open ") + what + " file " + name + " : ",
                                errorNumber);
}

}  // namespace keldrin
