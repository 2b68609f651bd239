// KELDRIN's command line: help and version, the one-step undo, and the
// options of a run without the screen, each giving the answer to one of
// the questions the screen asks. The whole line is checked before anything
// is opened or drawn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/core/plan.h"
#include "scenery/category_selection.h"
#include "scenery/given_group.h"

namespace keldrin {

// The answers a run takes from the command line instead of the screen.
// Each default is what <ENTER> answers on the screen: markers left out, no
// MAP file, the centre where it is, everything selected.
struct BatchAnswers {
  OperationCode operation = OperationCode::None;  // Reorder as itself
  std::string cutName;                            // as given (Copy, Cut, Paste)
  bool saveMarkers = false;
  // The group given as numbers (--rectangle, --from, --to, --key-point)
  // instead of by markers.
  std::optional<scenery::GivenGroup> givenGroup;
  scenery::CategorySelection selection;  // sections, SEE Objects, object types
  bool createMap = false;                // Delete, Cut, Paste, Reorder
  bool moveCentre = false;               // Move All
  bool dryRun = false;                   // everything but the writing
  bool showDiff = false;                 // a dry run's: what the scenery would become
  // --backup, or SCENERY_BACKUP when it is not given; the screen's runs
  // take it too.
  BackupStyle backup = BackupStyle::Simple;
};

enum class ProgramAction { Help, Version, Edit, Batch, Undo, UsageError };

struct ProgramCommand {
  ProgramAction action = ProgramAction::Edit;
  // The scenery operands: none or one for an edit on the screen (which
  // asks for the name when there is none); one or more for a run without
  // the screen (one for Copy and Cut) and for an undo, each edited in turn.
  std::vector<std::string> operands;
  BatchAnswers answers;    // for Batch
  std::string usageError;  // for UsageError: "unknown option '--bogus'"
};

// Reads the arguments (without the program name); `backupDefault` is the
// value of SCENERY_BACKUP, or null when it is not set.
ProgramCommand readProgramCommand(const std::vector<std::string>& arguments,
                                  const char* backupDefault = nullptr);

// What --help prints.
extern const char* const kHelpText;

}  // namespace keldrin
