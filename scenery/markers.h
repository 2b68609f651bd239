// The markers of a group: radio towers at two opposite corners of the
// group's rectangle, windsocks at its key points. A scan of the Objects
// section keeps the last two markers of each sort; the operation's rules
// then say what it lacks and which slots stay markers.
//
// The editor and the lister share these rules, so that the lister shows a
// group exactly as the editor will find it. Nothing here reads a file or
// shows a message: the caller feeds the records and words what is missing.
//
// A record is passed as the record buffer holds it or as it lies among a
// file's bytes, just its length: either way its bytes past the record's
// end, up to a marker slot's 31, read as zero.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "scenery/byte_order.h"
#include "scenery/coordinates.h"
#include "scenery/layout.h"
#include "scenery/operations.h"

namespace scenery {

// A copy of a marker record's first 31 bytes. The filled flag is kept
// apart, so that a marker whose kind byte is 0 still fills its slot; an
// emptied slot keeps its bytes, and so its Location.
struct MarkerSlot {
  std::array<std::uint8_t, kMarkerSlotSize> bytes{};
  bool filled = false;
  // The caller's number for the record the slot was filled from (the
  // lister's index among the file's records), carried with its bytes.
  std::size_t place = 0;

  // Copies the record's first 31 bytes; those past a shorter record are 0.
  void fill(Bytes record, std::size_t recordPlace = 0);
  // The Objects Location held in the slot's bytes.
  Location location() const;
};

// The slots of a scan by name, None for a record in none of them.
enum class MarkerRole : std::uint8_t {
  None,
  Boundary1,  // the earlier of the last two boundary markers
  Boundary2,  // the later
  KeyPoint1,  // the earlier of the last two key point markers
  KeyPoint2,  // the later
};
inline constexpr std::array<MarkerRole, 4> kMarkerRoles = {
    MarkerRole::Boundary1, MarkerRole::Boundary2, MarkerRole::KeyPoint1, MarkerRole::KeyPoint2};

struct MarkerSet {
  MarkerSlot boundary1;
  MarkerSlot boundary2;
  MarkerSlot keyPoint1;
  MarkerSlot keyPoint2;

  // The slot of a role; boundary1 for None.
  const MarkerSlot& slot(MarkerRole role) const;
  bool bothBoundaries() const { return boundary1.filled && boundary2.filled; }
  bool bothKeyPoints() const { return keyPoint1.filled && keyPoint2.filled; }
};

// Empties the four slots; their bytes stay.
void emptyMarkerSlots(MarkerSet& markers);
// Takes one Objects record of the scan, in file order: a marker becomes
// the later of the last two of its sort, the earlier one moving to slot 1
// with its place.
void noteMarker(MarkerSet& markers, Bytes objectRecord, std::size_t place = 0);
// The first filled slot, in the order of MarkerRole, whose bytes are the
// Objects record's first 31 bytes; None when there is none. A copy of a
// marker's first 31 bytes is a marker record as much as the marker is.
MarkerRole markerRoleOf(const MarkerSet& markers, Bytes objectRecord);
// Whether an Objects record is one of the marker records.
inline bool isMarkerRecord(const MarkerSet& markers, Bytes objectRecord) {
  return markerRoleOf(markers, objectRecord) != MarkerRole::None;
}

// What an operation lacks, in the order the requirements are checked.
enum class MissingMarkers : std::uint8_t {
  None,
  BoundaryMarkers,  // both boundary markers are needed
  KeyPointMarkers,  // both key point markers are needed (Move, Move All)
  KeyPointMarker,   // one key point marker is needed (Copy, Cut, Paste)
};

// The editor's message for what is missing, also the lister's; "" for None.
const char* missingMarkersText(MissingMarkers missing);

struct MarkerCheck {
  MissingMarkers missing = MissingMarkers::None;
  // Copy and Cut outside a Reorder: the key point's raw Location, which the
  // CUT file keeps as the group's reference point.
  std::optional<Location> referencePoint;
};

// The operation's rules applied to the slots after the scan: the first
// requirement that fails, and the slot changes its rules make (Delete
// empties the key points; Copy, Cut and Paste choose the key point and
// leave its Location in keyPoint1; Paste empties the boundary markers).
// After a failed requirement the slots are as the check left them.
MarkerCheck checkMarkers(MarkerSet& markers, Operation operation, bool reorder);
// The end of a scan: key point markers take no part in a Reorder, then
// checkMarkers.
MarkerCheck settleMarkers(MarkerSet& markers, Operation operation, bool reorder);

}  // namespace scenery
