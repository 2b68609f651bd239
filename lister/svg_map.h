// The map of a scenery as one self-contained SVG picture: every record at
// its position, a colour per section and a glyph per navaid and object
// kind, each with a hover title, and the count of records that share a
// place; the scenery centre (a CUT file's reference point); the group's rectangle
// from the boundary markers with the records a Move takes highlighted; the
// move from the reference key point to its new place; axis ticks and a
// scale bar in working coordinates; a title line and a legend.
//
// u grows to the right and v upwards. The picture holds no script and
// refers to nothing outside itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "scenery/coordinates.h"
#include "scenery/layout.h"

namespace lister {

// What a record is to the group, by the editor's marker rules.
enum class MapRole : std::uint8_t {
  Ordinary,
  BoundaryMarker,  // one of the two markers that span the rectangle
  KeyPoint,        // the one key point marker of a Copy, Cut or Paste
  MoveFrom,        // the earlier of two key point markers: the reference point
  MoveTo,          // the later: where a Move takes the reference point
};

// One record as the map draws it.
struct MapRecord {
  scenery::SectionKind section;
  std::int16_t number;         // from 1 in its section, as in the listing
  std::uint16_t kind;          // navaidKind for Navaids, objectKind for Objects, else 0
  std::uint8_t markerType;     // of a marker beacon
  bool coarseOnly;             // its position is its coarse words, in whole units
  scenery::Location location;  // raw; for a coarse-only record coarseToRaw of its words
  MapRole role = MapRole::Ordinary;
  bool inGroup = false;  // one of the records the group's operation takes
};

// The group's rectangle in working coordinates, edges included.
struct MapRectangle {
  double uMin, uMax, vMin, vMax;
};

// The move a Move would make: the reference point and its new place.
struct MapMove {
  scenery::Location from;
  scenery::Location to;
};

// What changed since an older file, drawn over the map of the newer one:
// each moved record's old place faint with an arrow to its new place,
// removed records as crosses at their old places, added ones ringed.
struct MapMovedRecord {
  MapRecord from;  // as it was, at its old place, with its old number
  std::size_t to;  // the record where it is now, in SceneryMap::records
  double du, dv;   // the shift in working units
};

struct MapChanges {
  std::string_view oldFileName;
  std::span<const MapMovedRecord> moved;
  std::span<const MapRecord> removed;  // at their old places, with old numbers
  std::span<const std::size_t> added;  // in SceneryMap::records
  std::size_t reordered = 0;           // counted in the title, not drawn
  // The header fields that differ, in words: "centre 16522.0000:16410.0000
  // to 16525.0000:16412.0000". Empty when none does.
  std::string_view header;
};

struct SceneryMap {
  std::string_view fileName;
  std::span<const std::uint8_t> description;  // up to its zero byte
  std::optional<scenery::Location> centre;    // none without a header
  // A CUT file, whose header holds the reference point where a scenery
  // has its centre.
  bool cutFile = false;
  std::span<const MapRecord> records;
  std::optional<MapRectangle> group;
  // The operation whose records inGroup marks: "Move", or "Copy" or
  // "Delete" when the file lacks what a Move needs.
  const char* groupOperation = "Move";
  std::optional<MapMove> move;
  // Why the markers are not known, when they are not: "the Objects section
  // is damaged at offset 771". Empty when they are.
  std::string_view markersUnknown;
  // Drawn over the map when it is the newer side of a diff.
  const MapChanges* changes = nullptr;
  // A damaged file: how many problems its check found and the first one.
  int problemCount = 0;
  std::string_view firstProblem;
};

// Writes the picture to `out`. Writes are not checked one by one: a failed
// write leaves the stream's error flag set for the caller to check.
void writeSvgMap(const SceneryMap& map, std::FILE* out);

// Appends `text` to `out` as XML character data: markup characters as
// entities, bytes outside printable ASCII as visible \xNN (control bytes are
// not allowed in XML even as references), and '\' as "\\" so that an
// escape cannot be mistaken for the text. Returns what was written.
void writeXmlText(std::FILE* out, std::span<const std::uint8_t> text);

}  // namespace lister
