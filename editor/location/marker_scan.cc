#include "editor/location/marker_scan.h"

#include <algorithm>

#include "editor/core/run_failure.h"

namespace keldrin {
namespace {

using scenery::MarkerSort;

void fill(MarkerSlot& slot, scenery::Bytes record) {
  std::copy_n(record.begin(), slot.bytes.size(), slot.bytes.begin());
  slot.filled = true;
}

// Keeps the last two markers of a sort, the earlier in the first slot.
void keepLastTwo(MarkerSlot& first, MarkerSlot& second, scenery::Bytes record) {
  if (!first.filled) {
    fill(first, record);
  } else if (!second.filled) {
    fill(second, record);
  } else {
    first.bytes = second.bytes;
    fill(second, record);
  }
}

void requireBoundaries(const MarkerSet& markers) {
  if (!markers.boundary1.filled || !markers.boundary2.filled)
    throw RunFailure::notice("Could not locate boundary markers");
}

void requireBothKeyPoints(const MarkerSet& markers) {
  if (!markers.keyPoint1.filled || !markers.keyPoint2.filled)
    throw RunFailure::notice("Could not locate key point markers");
}

void emptyBoundaries(MarkerSet& markers) {
  markers.boundary1.filled = false;
  markers.boundary2.filled = false;
}

// Copy, Cut and Paste: the later key point marker if there are two, else
// the only one; the key point's Location ends in keyPoint1.
void chooseKeyPoint(const RunPlan& plan, MarkerSet& markers) {
  bool paste = plan.operation == OperationCode::Paste;
  if (plan.reorder && paste) {
    // The cut pass already kept or left out the markers: nothing in the
    // intermediate file is a marker record any more.
    emptyBoundaries(markers);
    return;
  }
  if (markers.keyPoint2.filled) {
    // keyPoint1 takes the later marker's bytes but no longer matches a
    // record, so the earlier key point marker becomes an ordinary object.
    markers.keyPoint1.bytes = markers.keyPoint2.bytes;
    markers.keyPoint1.filled = false;
  } else if (plan.reorder) {
    return;
  } else if (!markers.keyPoint1.filled) {
    throw RunFailure::notice("Could not locate key point marker");
  }
  if (paste) emptyBoundaries(markers);
}

MarkerSet scanMarkers(Pass& pass) {
  MarkerSet markers;
  pass.inputs.seekSource(pass.sourceHeader.sectionOffset(scenery::SectionKind::Objects));
  while (pass.inputs.readSourceRecord()) {
    scenery::Bytes record = pass.record.bytes();
    switch (scenery::markerSort(scenery::objectKind(record))) {
      case MarkerSort::Boundary:
        keepLastTwo(markers.boundary1, markers.boundary2, record);
        break;
      case MarkerSort::KeyPoint:
        keepLastTwo(markers.keyPoint1, markers.keyPoint2, record);
        break;
      case MarkerSort::None:
        break;
    }
  }
  return markers;
}

}  // namespace

void checkMarkers(const RunPlan& plan, MarkerSet& markers) {
  switch (plan.operation) {
    case OperationCode::Move:
      requireBoundaries(markers);
      requireBothKeyPoints(markers);
      break;
    case OperationCode::Delete:
      requireBoundaries(markers);
      markers.keyPoint1.filled = false;
      markers.keyPoint2.filled = false;
      break;
    case OperationCode::Copy:
    case OperationCode::Cut:
      requireBoundaries(markers);
      chooseKeyPoint(plan, markers);
      break;
    case OperationCode::Paste:
      chooseKeyPoint(plan, markers);
      break;
    case OperationCode::MoveAll:
      requireBothKeyPoints(markers);
      break;
    default:
      break;
  }
}

void findGroup(const RunPlan& plan, Pass& pass) {
  MarkerSet& markers = pass.markers;
  markers = scanMarkers(pass);
  if (plan.reorder) {
    markers.keyPoint1.filled = false;
    markers.keyPoint2.filled = false;
  }
  checkMarkers(plan, markers);
  bool everywhere =
      plan.operation == OperationCode::MoveAll || plan.operation == OperationCode::Paste;
  pass.group = groupOf(markers, everywhere);
  // The CUT file's reference point is the group's key point.
  if (plan.isCopyOrCut() && !plan.reorder) pass.cutHeader.setCentre(markers.keyPoint1.location());
}

}  // namespace keldrin
