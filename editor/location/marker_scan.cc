#include "editor/location/marker_scan.h"

#include <algorithm>
#include <cstring>

#include "editor/control/streams.h"
#include "editor/control/working_files.h"
#include "editor/screens/screen_frame.h"

namespace keldrin {
namespace {

using scenery::MarkerSort;
using scenery::rawToWorking;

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

[[noreturn]] void missing(Run& run, const char* message) {
  showMessage(run.screen, message);
  abortRun(run);
}

void requireBoundaries(Run& run) {
  if (!run.markers.boundary1.filled || !run.markers.boundary2.filled)
    missing(run, "Could not locate boundary markers");
}

void requireBothKeyPoints(Run& run) {
  if (!run.markers.keyPoint1.filled || !run.markers.keyPoint2.filled)
    missing(run, "Could not locate key point markers");
}

void emptyBoundaries(MarkerSet& markers) {
  markers.boundary1.filled = false;
  markers.boundary2.filled = false;
}

// Copy, Cut and Paste: the later key point marker if there are two, else
// the only one; the key point's Location ends in keyPoint1.
void chooseKeyPoint(Run& run) {
  MarkerSet& markers = run.markers;
  bool paste = run.operation == OperationCode::Paste;
  if (run.reorder && paste) {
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
  } else if (run.reorder) {
    return;
  } else if (!markers.keyPoint1.filled) {
    missing(run, "Could not locate key point marker");
  }
  if (paste) {
    emptyBoundaries(markers);
  } else {
    run.cutHeader.setCentre(markers.keyPoint1.location());
  }
}

void computeExtent(Run& run) {
  scenery::Location first = run.markers.boundary1.location();
  scenery::Location second = run.markers.boundary2.location();
  double u1 = rawToWorking(first.u), u2 = rawToWorking(second.u);
  double v1 = rawToWorking(first.v), v2 = rawToWorking(second.v);
  run.extent = {std::min(u1, u2), std::max(u1, u2), std::min(v1, v2), std::max(v1, v2)};
  scenery::Location from = run.markers.keyPoint1.location();
  scenery::Location to = run.markers.keyPoint2.location();
  run.delta = {rawToWorking(to.u) - rawToWorking(from.u),
               rawToWorking(to.v) - rawToWorking(from.v)};
}

}  // namespace

void emptyMarkerSlots(MarkerSet& markers) {
  for (MarkerSlot* slot :
       {&markers.boundary1, &markers.boundary2, &markers.keyPoint1, &markers.keyPoint2})
    slot->filled = false;
}

void scanMarkers(Run& run) {
  emptyMarkerSlots(run.markers);
  run.source.seek(run.sourceHeader.sectionOffset(scenery::SectionKind::Objects));
  showMessage(run.screen, "Scanning for Markers");
  MarkerSet& markers = run.markers;
  while (readRecord(run)) {
    scenery::Bytes record = run.record.bytes();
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
  if (run.reorder) {
    markers.keyPoint1.filled = false;
    markers.keyPoint2.filled = false;
  }
  checkMarkers(run);
  computeExtent(run);
}

void checkMarkers(Run& run) {
  switch (run.operation) {
    case OperationCode::Move:
      requireBoundaries(run);
      requireBothKeyPoints(run);
      break;
    case OperationCode::Delete:
      requireBoundaries(run);
      run.markers.keyPoint1.filled = false;
      run.markers.keyPoint2.filled = false;
      break;
    case OperationCode::Copy:
    case OperationCode::Cut:
      requireBoundaries(run);
      chooseKeyPoint(run);
      break;
    case OperationCode::Paste:
      chooseKeyPoint(run);
      break;
    case OperationCode::MoveAll:
      requireBothKeyPoints(run);
      break;
    default:
      break;
  }
}

bool isMarkerRecord(const Run& run) {
  scenery::Bytes head = run.record.bytes().first(scenery::kMarkerSlotSize);
  const MarkerSet& markers = run.markers;
  for (const MarkerSlot* slot :
       {&markers.boundary1, &markers.boundary2, &markers.keyPoint1, &markers.keyPoint2}) {
    if (slot->filled && std::equal(head.begin(), head.end(), slot->bytes.begin())) return true;
  }
  return false;
}

}  // namespace keldrin
