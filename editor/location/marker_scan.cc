#include "editor/location/marker_scan.h"

#include "editor/core/run_failure.h"
#include "scenery/markers.h"

namespace keldrin {

void findGroup(const RunPlan& plan, Pass& pass) {
  MarkerSet& markers = pass.markers;
  scenery::emptyMarkerSlots(markers);
  pass.inputs.seekSource(pass.sourceHeader.sectionOffset(scenery::SectionKind::Objects));
  while (pass.inputs.readSourceRecord()) scenery::noteMarker(markers, pass.record.bytes());
  scenery::Operation operation = plan.markerOperation();
  scenery::MarkerCheck check = scenery::settleMarkers(markers, operation, plan.reorder);
  if (check.missing != scenery::MissingMarkers::None)
    throw RunFailure::notice(scenery::missingMarkersText(check.missing));
  pass.group = groupOf(markers, operation);
  // The CUT file keeps the group's key point as its reference point.
  if (check.referencePoint) pass.cutHeader.setCentre(*check.referencePoint);
}

}  // namespace keldrin
