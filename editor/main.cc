// KELDRIN: the group editor for scenery files.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command_line/exit_status.h"
#include "command_line/options.h"
#include "editor/control/batch_run.h"
#include "editor/control/main_loop.h"
#include "editor/control/program_options.h"
#include "editor/control/undo.h"
#include "editor/core/file_names.h"
#include "editor/core/interrupt.h"
#include "editor/screens/real_terminal.h"
#include "files/standard_descriptors.h"
#include "files/system_file_system.h"
#include "program_platform.h"
#include "scenery/shown_text.h"
#include "version.h"

namespace {

constexpr const char* kProgram = "KELDRIN";

using command_line::kExitFailure;
using command_line::kExitSuccess;

// One line on standard error in the program's name; the names it holds
// may not move a terminal's cursor or change its colours.
void tell(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", kProgram, scenery::shownText(text).c_str());
}

// Writes `text`, `what` it is, to standard output; a text that could not
// be written (a full disk, /dev/full) is told, with `after` behind the
// reason, and fails.
int printed(const std::string& text, const char* what, const char* after = "") {
  errno = 0;
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitSuccess;
  tell(std::string("cannot write ") + what + ": " + std::strerror(errno != 0 ? errno : EIO) +
       after);
  return kExitFailure;
}

int usageError(const std::string& error) {
  std::fputs(command_line::usageErrorText(kProgram, error).c_str(), stderr);
  return command_line::kExitUsage;
}

// Puts each scenery's backup back in turn; what happened on standard
// output, a refusal or what could not be finished on standard error, and
// the others go on.
int undo(const std::vector<std::string>& sceneries) {
  int status = kExitSuccess;
  for (const std::string& scenery : sceneries) {
    keldrin::UndoOutcome outcome = keldrin::undoLastEdit(files::systemFileSystem(), scenery);
    if (outcome.status != kExitSuccess) {
      std::fflush(stdout);
      tell(outcome.message);
      status = std::max(status, outcome.status);
    } else if (!outcome.warning.empty()) {
      std::fflush(stdout);
      tell(outcome.warning);
    } else {
      // Exchanged, whether told or not: a failing status would have a
      // script undo again, which puts the edit back.
      (void)printed(scenery::shownText(outcome.message) + "\n", "the outcome",
                    " (the files are exchanged)");
    }
  }
  return status;
}

// Edits with their answers given, one scenery after another: each
// summary on standard output, each failure, or what an edit made could
// not finish, on standard error, named by its scenery when there are
// several.
int withoutScreen(const std::vector<std::string>& sceneries, const keldrin::BatchAnswers& answers) {
  bool several = sceneries.size() > 1;
  bool accountLost = false;
  auto told = [&](const std::string& given, const keldrin::BatchOutcome& outcome) {
    // Put together only for what is told on standard error, seldom.
    auto name = [&] { return several ? keldrin::deriveFileNames(given).scenery + ": " : ""; };
    if (outcome.status != kExitSuccess) {
      std::fflush(stdout);
      tell(name() + outcome.failure);
      return;
    }
    // The edit stands; should its account be lost, the caller learns it
    // on standard error, and from the status only in a dry run, whose
    // summary is all it makes: a script that took a lost summary for an
    // edit not made would make the edit twice.
    if (!accountLost && printed(outcome.summary, "the summary",
                                answers.dryRun ? "" : " (the edit is made)") != kExitSuccess)
      accountLost = true;
    if (!outcome.warning.empty()) {
      std::fflush(stdout);
      tell(name() + outcome.warning);
    }
    if (!outcome.nothingTaken.empty()) {
      std::fflush(stdout);
      tell(outcome.nothingTaken);
    }
  };
  int status = keldrin::runEachWithoutScreen(files::systemFileSystem(), sceneries, answers, told);
  return accountLost && answers.dryRun ? kExitFailure : status;
}

// An edit on the screen. Once the screen is left, the message that ended
// the run goes to standard error and what was done to the terminal's
// normal screen, or to standard error when the screen's bytes go to a
// pipe or a file, whose stream stays as the screen wrote it.
int onScreen(const std::vector<std::string>& operands, keldrin::BackupStyle backup) {
  std::string refusal;
  std::unique_ptr<keldrin::program::ScreenConsole> console =
      keldrin::program::openScreenConsole(refusal);
  if (!console) {
    tell("the screen needs a terminal: " + refusal);
    return kExitFailure;
  }
  keldrin::EditorEnd end;
  {
    keldrin::RealTerminal terminal(console->device());
    terminal.leaveMessageLineUnprinted();
    end = keldrin::runEditorToEnd(terminal, files::systemFileSystem(), operands,
                                  {!terminal.inputIsTerminal(), terminal.errorOnScreen(), backup});
  }
  // What was done goes to standard output, unless that holds the screen's
  // bytes for a pipe or a file.
  std::FILE* told = console->accountOnStandardOutput() ? stdout : stderr;
  console.reset();
  if (!end.failure.empty()) tell(end.failure);
  if (end.account.empty()) return end.status;
  errno = 0;
  std::fputs(end.account.c_str(), told);
  if (std::fflush(told) != 0 && told == stdout)
    tell(std::string("cannot write what was done: ") + std::strerror(errno != 0 ? errno : EIO));
  // What the edit made could not finish, once the account is told.
  if (!end.warning.empty()) tell(end.warning);
  if (!end.nothingTaken.empty()) tell(end.nothingTaken);
  return end.status;
}

}  // namespace

int main(int argc, char** argv) {
  if (!keldrin::program::prepareStandardStreams()) return kExitFailure;
  const std::vector<std::string> arguments = keldrin::program::arguments(argc, argv);
  const keldrin::ProgramCommand command =
      keldrin::readProgramCommand(arguments, std::getenv("SCENERY_BACKUP"));
  // What was done goes to standard output: closed, it would be lost after
  // the edit is made, so nothing is begun.
  if (files::standardOutputWasClosed() && command.action != keldrin::ProgramAction::UsageError) {
    tell("standard output is closed; nothing changed");
    return kExitFailure;
  }
  switch (command.action) {
    case keldrin::ProgramAction::Help:
      return printed(keldrin::kHelpText, "the help");
    case keldrin::ProgramAction::Version:
      return printed(std::string(kProgram) + " (" + project::kPackage + ") " + project::kVersion +
                         "\n" + project::kLicenceNotice + "\n",
                     "the version");
    case keldrin::ProgramAction::UsageError:
      return usageError(command.usageError);
    case keldrin::ProgramAction::Undo:
      return undo(command.operands);
    case keldrin::ProgramAction::Batch:
    case keldrin::ProgramAction::Edit:
      break;
  }

  keldrin::catchInterrupts();
  keldrin::program::keepRunningWhenWritesFail();
  int status = kExitSuccess;
  if (command.action == keldrin::ProgramAction::Batch) {
    status = withoutScreen(command.operands, command.answers);
  } else {
    status = onScreen(command.operands, command.answers.backup);
  }
  if (int signalNumber = keldrin::interruptSignal()) {
    // A signal that came once the commit had begun found the edit made:
    // the run finished it, and ends as an edit, which the caller learns.
    if (status != kExitSuccess || !keldrin::interruptsHeld())
      keldrin::program::endByInterrupt(signalNumber);
    tell(keldrin::program::interruptName(signalNumber) +
         " came while the edit was put in place; the edit is made");
  }
  return status;
}
