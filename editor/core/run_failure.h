// How a run ends before "All done": one value, thrown where the failure is
// found and caught once, by the run's entry point, which shows it and returns
// its status. The outputs the run created are removed on the way by the
// object that holds them (pass_outputs.h); nothing else decides what to
// delete.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "command_line/exit_status.h"

namespace keldrin {

class RunFailure {
 public:
  enum class Form {
    Abandoned,   // <ESC>, the end of the input, an interrupt: the screen cleared
    Notice,      // the text on the message line from column 1
    Message,     // the text on the message line from column 2, and a line break
    WithReason,  // the text so, then the reason on the error output
  };

  static RunFailure abandoned() { return RunFailure(Form::Abandoned, {}); }
  static RunFailure notice(std::string text) { return RunFailure(Form::Notice, std::move(text)); }
  static RunFailure message(std::string text) { return RunFailure(Form::Message, std::move(text)); }
  // The reason is the system's text for the error number; 0 stands for a
  // read cut short by the end of a file.
  static RunFailure withReason(std::string text, int errorNumber);
  // The same form with a reason in words, where no error number says it.
  static RunFailure withReason(std::string text, std::string reason) {
    return RunFailure(Form::WithReason, std::move(text), std::move(reason));
  }

  Form form() const { return form_; }
  const std::string& text() const { return text_; }
  const std::string& reason() const { return reason_; }
  int status() const { return status_; }

 private:
  RunFailure(Form form, std::string text, std::string reason = {})
      : form_(form), text_(std::move(text)), reason_(std::move(reason)) {}

  Form form_;
  std::string text_;
  std::string reason_;
  int status_ = command_line::kExitFailure;
};

// Runs `body`, the one place where the end of a run is caught: the failure
// it threw; a fault of the editor itself (any other exception) as a
// failure too, so that the run is abandoned like any failed one and leaves
// its files as they were; nothing when it ran to its end.
std::optional<RunFailure> failureOf(const std::function<void()>& body);

// The failure on one line, as the screen shows it, the system's reason on
// it and without the blanks at its end; "Run abandoned" for an abandoned run.
std::string failureLine(const RunFailure& failure);

// "Unable to open <what> file <name> : " with the reason: the one form of a
// failed open, for the source, the destination, the CUT and MAP files.
RunFailure openFailure(const char* what, const std::string& name, int errorNumber);

// The words of a change that is made although a step after it failed:
// what is done, then "but the folder could not be synced" with the reason.
// `folder` names the folder where it is not the one of the file changed.
std::string madeButNotSynced(const std::string& done, const std::string& folder, int errorNumber);

}  // namespace keldrin
