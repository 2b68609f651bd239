/*
 * Turns the marker records into a rectangle and a displacement, then tests and shifts locations
 * with them in working units. groupOf() does not check the filled flags, so the slots must be set
 * before it runs.
 */
#include "editor/core/group.h"

#include <algorithm>

namespace keldrin {
namespace {

using scenery::Location;
using scenery::rawToWorking;
using scenery::workingToRaw;

}  // namespace

Location MarkerSlot::location() const {
  return scenery::recordLocation(scenery::SectionKind::Objects, bytes);
}

// Clears just the flags: the old bytes stay, and location() would still read them.
void MarkerSet::empty() {
  for (MarkerSlot* slot : {&boundary1, &boundary2, &keyPoint1, &keyPoint2}) slot->filled = false;
}

bool MarkerSet::holds(scenery::Bytes record) const {
  // The record must have at least kMarkerSlotSize bytes; differences after that head go unnoticed.
  scenery::Bytes head = record.first(scenery::kMarkerSlotSize);
  for (const MarkerSlot* slot : {&boundary1, &boundary2, &keyPoint1, &keyPoint2}) {
    if (slot->filled && std::equal(head.begin(), head.end(), slot->bytes.begin())) return true;
  }
  return false;
}

bool Group::contains(Location location) const {
  if (everywhere) return true;
  double a = rawToWorking(location.u);
  // A location exactly on an edge is inside.
  if (a < extent.uMin || a > extent.uMax) return false;
  double b = rawToWorking(location.v);
  return !(b < extent.vMin || b > extent.vMax);
}

Location Group::moved(Location location) const {
  return {workingToRaw(rawToWorking(location.u) + delta.du),
          workingToRaw(rawToWorking(location.v) + delta.dv)};
}

Group groupOf(const MarkerSet& markers, bool everywhere) {
  Location first = markers.boundary1.location();
  Location second = markers.boundary2.location();
  double u1 = rawToWorking(first.u), u2 = rawToWorking(second.u);
  double v1 = rawToWorking(first.v), v2 = rawToWorking(second.v);
  Location from = markers.keyPoint1.location();
  Location to = markers.keyPoint2.location();
  Group group;
  // The boundary markers may be either pair of opposite corners: u of 9 and 4 gives 4 to 9.
  group.extent = {std::min(u1, u2), std::max(u1, u2), std::min(v1, v2), std::max(v1, v2)};
  group.delta = {rawToWorking(to.u) - rawToWorking(from.u),
                 rawToWorking(to.v) - rawToWorking(from.v)};
  group.everywhere = everywhere;
  return group;
}

Location pasted(Location location, Location reference, Location keyPoint) {
  // Keeps the offset from the reference: working u 12 with reference 10 and key point 50 gives 52.
  double a = (rawToWorking(location.u) - rawToWorking(reference.u)) + rawToWorking(keyPoint.u);
  double b = (rawToWorking(location.v) - rawToWorking(reference.v)) + rawToWorking(keyPoint.v);
  return {workingToRaw(a), workingToRaw(b)};
}

}  // namespace keldrin
