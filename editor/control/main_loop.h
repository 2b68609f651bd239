// The editor's run: the file name, the questions in their fixed order, one
// pass over the scenery file (two for Reorder), the renames, "All done".
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "editor/control/run_context.h"
#include "editor/core/pass.h"
#include "editor/screens/terminal.h"
#include "files/file_system.h"

namespace keldrin {

// A whole run on the terminal, with the program's arguments (without the
// program name). Returns the exit status: 0 after "All done", 1 after
// <ESC> or any failure. Files are named relative to the working directory
// and go through `files`.
int runEditor(Terminal& terminal, files::FileSystem& files,
              const std::vector<std::string>& arguments);

// How a run on the screen ended, to be told once the screen is left.
struct EditorEnd {
  int status = 0;
  // The message that ended the run in one line, the system's reason on
  // it ("Unable to open source file X.SC1 : No such file or directory");
  // empty after "All done", <ESC> or an interrupt.
  std::string failure;
  // What was done, in the words of run_summary.h, or "Abandoned; nothing
  // written" after <ESC>; lines ended by line feeds.
  std::string account;
  // After "All done": what the edit made could not finish (a folder not
  // synced), in one line; else empty.
  std::string warning;
  // After "All done": "TOWN.SC1: the group holds no record ...", when the
  // group took nothing; else empty.
  std::string nothingTaken;
};

// Where the screen of a run is.
struct ScreenSetting {
  // The keys come from a stream (standard input not a terminal), where a
  // word read that gives nothing means that the input ended.
  bool keysScripted = true;
  // The error output shows on the screen. When it does not, the system's
  // reason of a failure goes to it only on the failure's one line after
  // the run.
  bool errorOutputOnScreen = false;
  // And how the run keeps its backup.
  BackupStyle backup = BackupStyle::Simple;
};

// The same run, with what to tell after it.
EditorEnd runEditorToEnd(Terminal& terminal, files::FileSystem& files,
                         const std::vector<std::string>& arguments, ScreenSetting setting);

// Catches the interrupting signals and hands them to the terminal's reads:
// a run they interrupt is abandoned like one ended with <ESC>.
void catchInterrupts();

// What a run's passes meet of the one who started it: the questions still
// to come and where each pass tells its progress. The screen asks and
// shows; a run without the screen has its answers given beforehand.
class RunFrontEnd {
 public:
  virtual ~RunFrontEnd() = default;
  // "Create MAP file (Y/N)? ": Delete, Cut, Paste and a Reorder's first
  // pass, once the markers are found.
  virtual bool createMap() = 0;
  // "Move Scenery File Center Coordinates(Y/N)?: ": Move All, after the
  // last section.
  virtual bool moveCentre() = 0;
  // What a pass over the sections tells its progress to, from its start
  // to its end (which the progress may mark as it goes).
  virtual std::unique_ptr<PassProgress> sectionProgress() = 0;
};

// The passes of a run whose plan is made and whose files are open: one,
// or a Reorder's two, each put in place when it ends (but for the last
// pass of a dry run). A failure is thrown.
void runPasses(RunContext& run, RunFrontEnd& frontEnd);

}  // namespace keldrin
