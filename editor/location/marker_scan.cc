#include "editor/location/marker_scan.h"

#include "editor/core/run_failure.h"
#include "scenery/markers.h"

namespace keldrin {
namespace {

const char* missingText(scenery::MissingMarkers missing) {
  switch (missing) {
    case scenery::MissingMarkers::BoundaryMarkers:
      return "Could not locate boundary markers";
    case scenery::MissingMarkers::KeyPointMarkers:
      return "Could not locate key point markers";
    case scenery::MissingMarkers::KeyPointMarker:
      return "Could not locate key point marker";
    case scenery::MissingMarkers::None:
      break;
  }
  return nullptr;
}

}  // namespace

void findGroup(const RunPlan& plan, Pass& pass) {
  MarkerSet& markers = pass.markers;
  scenery::emptyMarkerSlots(markers);
  pass.inputs.seekSource(pass.sourceHeader.sectionOffset(scenery::SectionKind::Objects));
  while (pass.inputs.readSourceRecord()) scenery::noteMarker(markers, pass.record.bytes());
  scenery::Operation operation = plan.markerOperation();
  scenery::MarkerCheck check = scenery::settleMarkers(markers, operation, plan.reorder);
  if (const char* missing = missingText(check.missing)) throw RunFailure::notice(missing);
  pass.group = groupOf(markers, operation);
  // The CUT file keeps the group's key point as its reference point.
  if (check.referencePoint) pass.cutHeader.setCentre(*check.referencePoint);
}

}  // namespace keldrin
