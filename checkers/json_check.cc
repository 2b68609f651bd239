/*
 * Runs the strict reader, drops the value and keeps its error.
 */
#include "checkers/json_check.h"

#include "checkers/json_value.h"

namespace checkers {

std::string jsonError(std::string_view text) {
  std::string error;
  if (!readJson(text, error)) return error;
  return {};
}

}  // namespace checkers
