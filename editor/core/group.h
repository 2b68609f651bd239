// The group a run works on, as the format's rules find it: the marker
// records that mark it (scenery/markers.h), the rectangle between its
// boundary markers and the difference between its key points
// (scenery/group.h).
#pragma once

#include "scenery/coordinates.h"
#include "scenery/group.h"
#include "scenery/markers.h"

namespace keldrin {

using scenery::MarkerSet;

struct Group {
  scenery::GroupExtent extent;
  scenery::MoveDelta delta;
  // Move All and Paste take every Location, wherever the markers are.
  bool everywhere = false;

  bool contains(scenery::Location location) const {
    return everywhere || extent.contains(location);
  }
  scenery::Location moved(scenery::Location location) const { return delta.moved(location); }
};

// The group of the markers for the operation.
inline Group groupOf(const MarkerSet& markers, scenery::Operation operation) {
  return {scenery::groupExtent(markers), scenery::moveDelta(markers),
          scenery::takesEveryLocation(operation)};
}

}  // namespace keldrin
