// A scenery file read whole and looked at the way both programs see it:
// its header and description, every record with its section, number,
// offset, kind and Location, the markers and the group as the editor
// finds them for each operation, and every structural problem with its
// offset. The lister's --check, --json and --svg outputs are written from
// it; building one prints nothing.
//
//   std::optional<InspectedScenery> scenery = readInspected("TOWN.SC1", error);
//   for (const InspectedRecord& record : scenery->records) ...
//   scenery->markerRecord(MarkerRole::Boundary1)  // a marker's record
//   scenery->preview(scenery::Operation::Move)    // what a Move would take
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "scenery/given_group.h"
#include "scenery/group.h"
#include "scenery/layout.h"
#include "scenery/markers.h"
#include "scenery/operations.h"
#include "scenery/record_action.h"
#include "scenery/structure_check.h"

namespace lister {

// Which slot of the marker scan a record fills (Objects records only).
using MarkerRole = scenery::MarkerRole;

// The operations the group preview looks at, in the order of
// scenery::kOperationNames.
using PreviewedOperation = scenery::OperationName;
inline constexpr std::size_t kPreviewCount = scenery::kOperationNames.size();

struct InspectedRecord {
  scenery::SectionKind section;
  int number;  // from 1 in every section, as the listing numbers it
  std::uint32_t offset;
  std::uint8_t kind;  // the head's kind byte
  std::uint16_t length;
  scenery::CoarseWord coarseU;
  scenery::CoarseWord coarseV;
  // The position: the body fields, or the coarse words as raw values.
  scenery::Location location;
  bool coarseOnly;
  bool seeObject;
  // Navaids: the navaid kind and marker type bytes; Objects: the object
  // kind. Zero elsewhere.
  std::uint8_t navaidKind;
  std::uint8_t markerType;
  std::uint16_t objectKind;
  MarkerRole markerRole;
  // The first 31 bytes, zero past the record's end: what markers match.
  std::array<std::uint8_t, scenery::kMarkerSlotSize> head;
  // The name the listing gives it: the navaid or object kind, or "".
  const char* name;
  // What each previewed operation does with it (Keep for an operation
  // that is not ready).
  std::array<scenery::RecordAction, kPreviewCount> actions;

  const char* kindName() const { return name; }
  double workingU() const { return scenery::rawToWorking(location.u); }
  double workingV() const { return scenery::rawToWorking(location.v); }
};

// What one operation would find and take, with every section, SEE Objects
// and every object type selected (the selection screen's start).
struct OperationPreview {
  PreviewedOperation operation;
  std::size_t index = 0;  // in scenery::kOperationNames and each record's actions
  scenery::MissingMarkers missing = scenery::MissingMarkers::None;
  // With the group given as numbers: the points it needs that were not
  // given (scenery::GivenPoints bits).
  unsigned unsetPoints = 0;
  // The markers after the operation's rules: the records that are marker
  // records for it, and the key point it uses (Copy, Cut: the reference
  // point; Paste: the receiving key point).
  scenery::MarkerSet markers;
  std::optional<scenery::Location> keyPoint;
  MarkerRole keyPointRole = MarkerRole::None;  // the record it comes from
  scenery::Group group;
  // Records the operation would move, delete, copy or cut, per section in
  // file order; Objects also per object type A..X and for other kinds.
  // All zero when markers are missing, and for Paste, which takes its
  // records from the CUT file.
  std::array<int, scenery::kSectionCount> sectionCounts{};
  std::array<int, scenery::kObjectTypeCount> typeCounts{};
  int untypedObjects = 0;

  bool ready() const { return missing == scenery::MissingMarkers::None && unsetPoints == 0; }
  // Why it is not ready: the editor's message for missing markers, or
  // "needs --from and --to".
  std::string notReadyText() const;
  // Whether a record of the file is one of this operation's group.
  bool takes(const InspectedRecord& record) const {
    return scenery::takenByGroup(record.actions[index]);
  }
};

struct InspectedSection {
  scenery::SectionKind kind;
  std::uint16_t offset = 0;  // from the header
  // The section's records: records[first] to records[first + count - 1].
  std::size_t first = 0;
  std::size_t count = 0;
};

struct InspectedScenery {
  std::string fileName;
  // The size the system gives, also for a file longer than what is read.
  std::uint64_t fileSize = 0;
  // False when the file is shorter than its header: then nothing but the
  // size and the problems is known.
  bool headerRead = false;
  scenery::SceneryHeader header;
  // The description's bytes up to its zero byte or the end of the file,
  // as the listing prints them.
  std::string description;
  std::array<InspectedSection, scenery::kSectionCount> sections{};
  std::vector<InspectedRecord> records;
  // The group given as numbers, when it is: then nothing is a marker.
  std::optional<scenery::GivenGroup> given;
  // The marker scan of the Objects section, before any operation's rules,
  // each slot's place the index of its record in `records` (or the given
  // points in their slots); the group as it stands after the scan (Move's
  // rectangle and delta).
  scenery::MarkerSet markers;
  scenery::GroupExtent extent;
  scenery::MoveDelta delta;
  std::vector<OperationPreview> previews;  // as scenery::kOperationNames
  std::vector<scenery::Problem> problems;  // ordered by offset

  // The record the scan keeps in a slot, or none.
  const InspectedRecord* markerRecord(MarkerRole role) const;
  const OperationPreview& preview(scenery::Operation operation, bool reorder = false) const;
  // Whether the group's rectangle, and Move's shift, are known: given, or
  // both markers of the sort found.
  bool rectangleKnown() const;
  bool moveKnown() const;
  // The first problem that keeps part of the Objects section from being
  // read, so that the markers found are not the editor's: none when the
  // section reads to its end byte.
  const scenery::Problem* objectsDamage() const;
};

// Looks at a file's bytes; the name is only carried along. With `given`
// the group is given as numbers, as KELDRIN takes them, and no marker is
// looked for.
InspectedScenery inspect(const std::string& fileName, scenery::Bytes file,
                         const scenery::GivenGroup* given = nullptr);

// Reads the file `fileName`, or what remains of the open stream `in`,
// whole, as far as the lister looks at a file; nothing with `error` set
// when it cannot be opened or read, or is not a regular file
// (sourceErrorText tells it).
std::optional<std::vector<std::uint8_t>> readSceneryBytes(const std::string& fileName, int& error);
std::optional<std::vector<std::uint8_t>> readSceneryStream(std::FILE* in, int& error);

// Reads the file `fileName` whole and looks at it; nothing with `error` set
// as readSceneryBytes sets it.
std::optional<InspectedScenery> readInspected(const std::string& fileName, int& error,
                                              const scenery::GivenGroup* given = nullptr);

}  // namespace lister
