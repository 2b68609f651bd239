#include "scenery/group.h"

#include <algorithm>

namespace scenery {

bool GroupExtent::contains(Location at) const {
  double a = rawToWorking(at.u);
  if (a < uMin || a > uMax) return false;
  double b = rawToWorking(at.v);
  return !(b < vMin || b > vMax);
}

namespace {

constexpr std::uint64_t kPlaces = std::uint64_t{1} << 32;

double workingAt(std::uint64_t place) {
  return rawToWorking(rawAtWorkingOrder(static_cast<std::uint32_t>(place)));
}

// The first place in working order at which `holds` is true, kPlaces if
// none; `holds` is false up to some place and true from there on. The
// search starts a few places around `guess` and widens to the whole order
// only when the change is not there.
template <typename Predicate>
std::uint64_t firstPlaceWhere(Predicate holds, std::uint64_t guess) {
  constexpr std::uint64_t kReach = 4;
  std::uint64_t from = guess > kReach ? guess - kReach : 0;
  std::uint64_t to = std::min(guess + kReach, kPlaces);
  if ((from > 0 && holds(from - 1)) || (to < kPlaces && !holds(to))) from = 0, to = kPlaces;
  while (from < to) {
    std::uint64_t middle = from + (to - from) / 2;
    if (holds(middle))
      to = middle;
    else
      from = middle + 1;
  }
  return from;
}

// One axis's run of places: those whose working coordinate passes both of
// GroupExtent::contains's comparisons, from `first` up to before `end`.
struct PlaceRun {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
};

PlaceRun placesWithin(double low, double high) {
  auto near = [](double bound) { return workingOrder(workingToRaw(bound)); };
  return {firstPlaceWhere([low](std::uint64_t p) { return !(workingAt(p) < low); }, near(low)),
          firstPlaceWhere([high](std::uint64_t p) { return workingAt(p) > high; }, near(high))};
}

}  // namespace

RawRectangle::RawRectangle(const GroupExtent& extent) {
  PlaceRun u = placesWithin(extent.uMin, extent.uMax);
  PlaceRun v = placesWithin(extent.vMin, extent.vMax);
  nonEmpty_ = u.first < u.end && v.first < v.end;
  if (!nonEmpty_) return;
  uFirst_ = static_cast<std::uint32_t>(u.first);
  uExtra_ = static_cast<std::uint32_t>(u.end - u.first - 1);
  vFirst_ = static_cast<std::uint32_t>(v.first);
  vExtra_ = static_cast<std::uint32_t>(v.end - v.first - 1);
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
  return Group(groupExtent(markers), moveDelta(markers), takesEveryLocation(operation));
}

Location pastedLocation(Location at, Location referencePoint, Location keyPoint) {
  double a = (rawToWorking(at.u) - rawToWorking(referencePoint.u)) + rawToWorking(keyPoint.u);
  double b = (rawToWorking(at.v) - rawToWorking(referencePoint.v)) + rawToWorking(keyPoint.v);
  return {workingToRaw(a), workingToRaw(b)};
}

}  // namespace scenery
