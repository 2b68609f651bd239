/*
 * Tests single Locations against the group's rectangle and shifts them by the move difference or
 * from reference point to key point. The sums are done in working coordinates and turned back into
 * raw ones. Each shift sets the coarse words of the record in the buffer, and the body fields are
 * stored afterwards from the same Location, so the two agree.
 */
#include "editor/location/region.h"

#include "editor/control/streams.h"

namespace keldrin {
namespace {

using scenery::rawToWorking;
using scenery::workingToRaw;

void setCoarseWords(Run& run, scenery::RawCoordinate u, scenery::RawCoordinate v) {
  scenery::setRecordCoarse(run.record.bytes(), scenery::coarseWord(u), scenery::coarseWord(v));
}

// Changes the record's Location through `change`: its body fields, or a
// temporary Location from its coarse words that is not stored back.
template <typename Change>
void withRecordLocation(Run& run, scenery::SectionKind section, Change change) {
  scenery::MutableBytes bytes = run.record.bytes();
  scenery::Location location = scenery::recordLocation(section, bytes);
  change(location);
  // For a coarse-only record the changed Location is dropped here, so `change` has to set the
  // coarse words itself.
  if (!scenery::isCoarseOnly(section, bytes)) scenery::setBodyLocation(section, bytes, location);
}

}  // namespace

bool insideGroup(const Run& run, scenery::RawCoordinate u, scenery::RawCoordinate v) {
  if (run.operation == OperationCode::MoveAll || run.operation == OperationCode::Paste) return true;
  double a = rawToWorking(u);
  if (a < run.extent.uMin || a > run.extent.uMax) return false;
  double b = rawToWorking(v);
  return !(b < run.extent.vMin || b > run.extent.vMax);
}

void moveLocation(Run& run, scenery::RawCoordinate& u, scenery::RawCoordinate& v) {
  double a = rawToWorking(u) + run.delta.du;
  double b = rawToWorking(v) + run.delta.dv;
  u = workingToRaw(a);
  v = workingToRaw(b);
  setCoarseWords(run, u, v);
}

void moveRecord(Run& run, scenery::SectionKind section) {
  withRecordLocation(run, section, [&run](scenery::Location& location) {
    moveLocation(run, location.u, location.v);
  });
}

void pasteLocation(Run& run, scenery::SectionKind section) {
  if (!run.reorder) {
    scenery::Location reference = run.cutHeader.centre();
    scenery::Location keyPoint = run.markers.keyPoint1.location();
    withRecordLocation(run, section, [&](scenery::Location& location) {
      // Keeps the distance from the reference point: with the reference at 100, the key point at
      // 250 and the record at 130, in working units, the result is 280.
      double a = (rawToWorking(location.u) - rawToWorking(reference.u)) + rawToWorking(keyPoint.u);
      double b = (rawToWorking(location.v) - rawToWorking(reference.v)) + rawToWorking(keyPoint.v);
      location = {workingToRaw(a), workingToRaw(b)};
      setCoarseWords(run, location.u, location.v);
    });
  }
  writeRecord(run);
}

}  // namespace keldrin
