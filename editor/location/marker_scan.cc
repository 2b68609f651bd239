#include "editor/location/marker_scan.h"

#include "editor/core/run_failure.h"
#include "scenery/group.h"
#include "scenery/markers.h"

namespace keldrin {
namespace {

// The last two markers of each sort in the source's Objects section, and
// the operation's rules applied to them.
scenery::MarkerCheck scanMarkers(const RunPlan& plan, Pass& pass) {
  scenery::MarkerSet& markers = pass.markers;
  scenery::emptyMarkerSlots(markers);
  pass.inputs.seekSource(pass.sourceHeader.sectionOffset(scenery::SectionKind::Objects));
  scenery::Bytes record;
  while (pass.inputs.lookAtSourceRecord(record)) scenery::noteMarker(markers, record);
  return scenery::settleMarkers(markers, plan.markerOperation(), plan.reorder);
}

}  // namespace

void findGroup(const RunPlan& plan, Pass& pass) {
  scenery::Operation operation = plan.markerOperation();
  scenery::MarkerCheck check =
      plan.givenGroup
          ? scenery::placeGivenGroup(pass.markers, *plan.givenGroup, operation, plan.reorder)
          : scanMarkers(plan, pass);
  if (check.missing != scenery::MissingMarkers::None)
    throw RunFailure::notice(scenery::missingMarkersText(check.missing));
  pass.group = scenery::groupOf(pass.markers, operation);
  // The CUT file keeps the group's key point as its reference point.
  if (check.referencePoint) pass.cutHeader.setCentre(*check.referencePoint);
}

}  // namespace keldrin
