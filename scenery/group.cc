#include "scenery/group.h"

#include <algorithm>

namespace scenery {

bool GroupExtent::contains(Location at) const {
  double a = rawToWorking(at.u);
  if (a < uMin || a > uMax) return false;
  double b = rawToWorking(at.v);
  return !(b < vMin || b > vMax);
}

Location MoveDelta::moved(Location from) const {
  double a = rawToWorking(from.u) + du;
  double b = rawToWorking(from.v) + dv;
  return {workingToRaw(a), workingToRaw(b)};
}

GroupExtent groupExtent(const MarkerSet& markers) {
  Location first = markers.boundary1.location();
  Location second = markers.boundary2.location();
  double u1 = rawToWorking(first.u), u2 = rawToWorking(second.u);
  double v1 = rawToWorking(first.v), v2 = rawToWorking(second.v);
  return {std::min(u1, u2), std::max(u1, u2), std::min(v1, v2), std::max(v1, v2)};
}

MoveDelta moveDelta(const MarkerSet& markers) {
  Location from = markers.keyPoint1.location();
  Location to = markers.keyPoint2.location();
  return {rawToWorking(to.u) - rawToWorking(from.u), rawToWorking(to.v) - rawToWorking(from.v)};
}

Group groupOf(const MarkerSet& markers, Operation operation) {
  return {groupExtent(markers), moveDelta(markers), takesEveryLocation(operation)};
}

Location pastedLocation(Location at, Location referencePoint, Location keyPoint) {
  double a = (rawToWorking(at.u) - rawToWorking(referencePoint.u)) + rawToWorking(keyPoint.u);
  double b = (rawToWorking(at.v) - rawToWorking(referencePoint.v)) + rawToWorking(keyPoint.v);
  return {workingToRaw(a), workingToRaw(b)};
}

}  // namespace scenery
