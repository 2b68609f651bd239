#include "editor/core/run_failure.h"

#include <exception>

#include "files/errors.h"

namespace keldrin {

RunFailure RunFailure::withReason(std::string text, int errorNumber) {
  return RunFailure(Form::WithReason, std::move(text),
                    errorNumber != 0 ? files::errorText(errorNumber) : "Unexpected end of file");
}

namespace {

// The screen shows a failure's text and its reason on lines of their own;
// on one line they need a separator where the text ends without one, as
// after "..., Line 3250" or "... file TOWN.SC1:".
std::string reasonSeparator(const std::string& text) {
  if (text.ends_with(": ")) return "";
  if (text.ends_with(':')) return " ";
  return " : ";
}

}  // namespace

std::optional<RunFailure> failureOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const RunFailure& failure) {
    return failure;
  } catch (const std::exception& fault) {
    return RunFailure::message(std::string("Internal error, run abandoned: ") + fault.what());
  }
  return std::nullopt;
}

std::string failureLine(const RunFailure& failure) {
  if (failure.form() == RunFailure::Form::Abandoned) return "Run abandoned";
  std::string line = failure.text();
  if (failure.form() == RunFailure::Form::WithReason)
    line += reasonSeparator(line) + failure.reason();
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

RunFailure openFailure(const char* what, const std::string& name, int errorNumber) {
  return RunFailure::withReason(std::string("Unable to open ") + what + " file " + name + " : ",
                                errorNumber);
}

std::string madeButNotSynced(const std::string& done, const std::string& folder, int errorNumber) {
  std::string text = done + ", but the folder ";
  if (!folder.empty()) text += folder + " ";
  return text + "could not be synced: " + files::errorText(errorNumber);
}

}  // namespace keldrin
