// The group applied to single Locations: the rectangle the boundary
// markers span and its test, the move by the key point difference, the
// group of an operation, and the paste from a CUT file's reference point
// to the receiving file's key point. All of it on working coordinates, so
// it follows their wrap.
#pragma once

#include <cstdint>

#include "scenery/coordinates.h"
#include "scenery/markers.h"

namespace scenery {

// The rectangle of the group, in working coordinates.
struct GroupExtent {
  double uMin = 0;
  double uMax = 0;
  double vMin = 0;
  double vMax = 0;

  // Edges and corners included; u is tested before v.
  bool contains(Location at) const;
};

// The shift of a move, in working coordinates.
struct MoveDelta {
  double du = 0;
  double dv = 0;

  // The Location shifted; a value leaving the range wraps by 65536 units.
  Location moved(Location from) const;
};

// Spanned by the two boundary slots as they stand, filled or not.
GroupExtent groupExtent(const MarkerSet& markers);
// From the earlier key point slot to the later one, as they stand.
MoveDelta moveDelta(const MarkerSet& markers);

// GroupExtent's test on the raw values, with the same answer for every
// Location. Working coordinates never fall as workingOrder() rises, so the
// raw values inside an axis's bounds are one run of places in that order,
// found once; a record is then tested by two integer comparisons instead
// of two conversions to double ahead of each branch.
class RawRectangle {
 public:
  // Holds nothing, as the extent of 0 to 0 holds no working coordinate.
  RawRectangle() = default;
  explicit RawRectangle(const GroupExtent& extent);

  bool contains(Location at) const {
    // Both axes are tested at once, without a branch between them: which
    // records fall inside follows no pattern a branch could learn.
    unsigned uInside = workingOrder(at.u) - uFirst_ <= uExtra_;
    unsigned vInside = workingOrder(at.v) - vFirst_ <= vExtra_;
    return (static_cast<unsigned>(nonEmpty_) & uInside & vInside) != 0;
  }

 private:
  // Each axis's run starts at place first and takes extra places more.
  std::uint32_t uFirst_ = 0;
  std::uint32_t uExtra_ = 0;
  std::uint32_t vFirst_ = 0;
  std::uint32_t vExtra_ = 0;
  bool nonEmpty_ = false;
};

// The group an operation works on: the rectangle and the move of its
// markers; under Move All and Paste every Location.
struct Group {
  Group() = default;
  Group(const GroupExtent& rectangle, const MoveDelta& move, bool takesEverything)
      : extent(rectangle), delta(move), everywhere(takesEverything), rectangle_(rectangle) {}

  GroupExtent extent;
  MoveDelta delta;
  bool everywhere = false;

  // Whether a record at `at` belongs to the group.
  bool contains(Location at) const { return everywhere || rectangle_.contains(at); }
  Location moved(Location from) const { return delta.moved(from); }

 private:
  RawRectangle rectangle_;  // the extent's test, made once
};

// The group of the markers, as the operation's rules left them.
Group groupOf(const MarkerSet& markers, Operation operation);

// Carries a CUT record's Location from the CUT file's reference point to
// the receiving file's key point, keeping its place relative to them.
Location pastedLocation(Location at, Location referencePoint, Location keyPoint);

}  // namespace scenery
