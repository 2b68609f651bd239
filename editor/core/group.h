// The group a run works on: the marker records that mark it, the rectangle
// between its boundary markers and the difference between its key points.
// The tests and moves work on working coordinates, so they follow their wrap.
#pragma once

#include <array>
#include <cstdint>

#include "scenery/coordinates.h"
#include "scenery/layout.h"

namespace keldrin {

// A copy of a marker record's first 31 bytes. The filled flag is kept
// apart, so that a marker whose kind byte is 0 still fills its slot; an
// emptied slot keeps its bytes, and so its Location.
struct MarkerSlot {
  std::array<std::uint8_t, scenery::kMarkerSlotSize> bytes{};
  bool filled = false;

  scenery::Location location() const;
};

struct MarkerSet {
  MarkerSlot boundary1;
  MarkerSlot boundary2;
  MarkerSlot keyPoint1;
  MarkerSlot keyPoint2;

  // Empties the four slots; their bytes stay.
  void empty();
  // Whether a record is one of the filled slots' marker records.
  bool holds(scenery::Bytes record) const;
};

struct GroupExtent {
  double uMin = 0;
  double uMax = 0;
  double vMin = 0;
  double vMax = 0;
};

struct MoveDelta {
  double du = 0;
  double dv = 0;
};

struct Group {
  GroupExtent extent;
  MoveDelta delta;
  // Move All and Paste take every Location, wherever the markers are.
  bool everywhere = false;

  // True when the Location lies in the rectangle, edges included.
  bool contains(scenery::Location location) const;
  // The Location moved by the delta.
  scenery::Location moved(scenery::Location location) const;
};

// The rectangle and the move difference of a MarkerSet.
Group groupOf(const MarkerSet& markers, bool everywhere);

// A Location of a CUT file carried from the CUT file's reference point to
// the receiving file's key point.
scenery::Location pasted(scenery::Location location, scenery::Location reference,
                         scenery::Location keyPoint);

}  // namespace keldrin
