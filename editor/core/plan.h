// The run's plan: the operation, its flags, the selection and the file
// names, set by the questions of the option menu and the selection screen.
// The layers below control read it and never change it.
#pragma once

#include <cstdint>
#include <optional>

#include "editor/core/file_names.h"
#include "scenery/category_selection.h"
#include "scenery/given_group.h"
#include "scenery/markers.h"
#include "scenery/operations.h"

namespace keldrin {

// Numbered as scenery::Operation, which has no None and no Reorder.
enum class OperationCode : std::int16_t {
  None = 0,  // only while the option menu waits for a key
  Move = 1,
  Delete = 2,
  Copy = 3,
  Cut = 4,      // also the first pass of a Reorder
  Paste = 5,    // also the second pass of a Reorder
  Reorder = 6,  // only inside the option menu, which turns it into Cut
  MoveAll = 7,
};

constexpr bool sameNumber(OperationCode code, scenery::Operation operation) {
  return static_cast<int>(code) == static_cast<int>(operation);
}
static_assert(sameNumber(OperationCode::Move, scenery::Operation::Move) &&
              sameNumber(OperationCode::Delete, scenery::Operation::Delete) &&
              sameNumber(OperationCode::Copy, scenery::Operation::Copy) &&
              sameNumber(OperationCode::Cut, scenery::Operation::Cut) &&
              sameNumber(OperationCode::Paste, scenery::Operation::Paste) &&
              sameNumber(OperationCode::MoveAll, scenery::Operation::MoveAll));

// The code of an operation the editor offers: Reorder for the table's
// Reorder, else the number of its operation.
constexpr OperationCode operationCode(const scenery::OperationName& offered) {
  return offered.reorder ? OperationCode::Reorder
                         : static_cast<OperationCode>(static_cast<int>(offered.operation));
}

// How the backup of an edit is kept: NAME.BAK only (simple), or with every
// earlier NAME.BAK kept as NAME.~N~.BAK (numbered).
enum class BackupStyle : std::uint8_t { Simple, Numbered };

struct RunPlan {
  // The operation of the pass under way: a Reorder's passes are a Cut, then
  // a Paste.
  OperationCode operation = OperationCode::None;
  bool reorder = false;
  bool saveMarkers = false;
  // Everything but putting the outputs in place, over a file system that
  // writes nothing.
  bool dryRun = false;
  BackupStyle backup = BackupStyle::Simple;
  // The group given as numbers: no marker scan, no marker records.
  std::optional<scenery::GivenGroup> givenGroup;
  scenery::CategorySelection selection;
  FileNames names;

  bool isCopyOrCut() const {
    return operation == OperationCode::Copy || operation == OperationCode::Cut;
  }
  // The pass's operation as the marker and group rules name it; the codes
  // are the same.
  scenery::Operation markerOperation() const {
    return static_cast<scenery::Operation>(static_cast<int>(operation));
  }
};

}  // namespace keldrin
