#include "scenery/markers.h"

#include <algorithm>

namespace scenery {
namespace {

// The first 31 bytes of a record, those past its end as 0.
std::array<std::uint8_t, kMarkerSlotSize> firstBytes(Bytes record) {
  std::array<std::uint8_t, kMarkerSlotSize> bytes{};
  std::copy_n(record.begin(), std::min(record.size(), bytes.size()), bytes.begin());
  return bytes;
}

// The record's kind, read as the record buffer holds a record too short
// for it: its bytes past the record's end 0.
std::uint16_t kindOf(Bytes record) {
  if (record.size() >= kObjectKindAt + 2) return objectKind(record);
  return objectKind(firstBytes(record));
}

// Keeps the last two markers of a sort, the earlier in the first slot.
void keepLastTwo(MarkerSlot& first, MarkerSlot& second, Bytes record, std::size_t place) {
  if (!first.filled) {
    first.fill(record, place);
  } else if (!second.filled) {
    second.fill(record, place);
  } else {
    first = second;
    second.fill(record, place);
  }
}

void emptyBoundaries(MarkerSet& markers) {
  markers.boundary1.filled = false;
  markers.boundary2.filled = false;
}

void emptyKeyPoints(MarkerSet& markers) {
  markers.keyPoint1.filled = false;
  markers.keyPoint2.filled = false;
}

// Copy, Cut and Paste: the later key point marker if there are two, else
// the only one; the key point's Location ends in keyPoint1.
MarkerCheck chooseKeyPoint(MarkerSet& markers, Operation operation, bool reorder) {
  bool paste = operation == Operation::Paste;
  if (reorder && paste) {
    // The cut pass already kept or left out the markers: nothing in the
    // intermediate file is a marker record any more.
    emptyBoundaries(markers);
    return {};
  }
  if (markers.keyPoint2.filled) {
    // keyPoint1 takes the later marker's bytes but no longer matches a
    // record, so the earlier key point marker becomes an ordinary object.
    markers.keyPoint1.bytes = markers.keyPoint2.bytes;
    markers.keyPoint1.filled = false;
  } else if (reorder) {
    return {};
  } else if (!markers.keyPoint1.filled) {
    return {MissingMarkers::KeyPointMarker, std::nullopt};
  }
  if (paste) {
    emptyBoundaries(markers);
    return {};
  }
  return {MissingMarkers::None, markers.keyPoint1.location()};
}

}  // namespace

const char* missingMarkersText(MissingMarkers missing) {
  switch (missing) {
    case MissingMarkers::None:
      return "";
    case MissingMarkers::BoundaryMarkers:
      return "Could not locate boundary markers";
    case MissingMarkers::KeyPointMarkers:
      return "Could not locate key point markers";
    case MissingMarkers::KeyPointMarker:
      return "Could not locate key point marker";
  }
  return "";
}

void MarkerSlot::fill(Bytes record, std::size_t recordPlace) {
  bytes = firstBytes(record);
  filled = true;
  place = recordPlace;
}

Location MarkerSlot::location() const {
  return recordLocation(SectionKind::Objects, bytes);
}

void emptyMarkerSlots(MarkerSet& markers) {
  emptyBoundaries(markers);
  emptyKeyPoints(markers);
}

const MarkerSlot& MarkerSet::slot(MarkerRole role) const {
  switch (role) {
    case MarkerRole::Boundary2:
      return boundary2;
    case MarkerRole::KeyPoint1:
      return keyPoint1;
    case MarkerRole::KeyPoint2:
      return keyPoint2;
    case MarkerRole::None:
    case MarkerRole::Boundary1:
      break;
  }
  return boundary1;
}

void noteMarker(MarkerSet& markers, Bytes objectRecord, std::size_t place) {
  switch (markerSort(kindOf(objectRecord))) {
    case MarkerSort::Boundary:
      return keepLastTwo(markers.boundary1, markers.boundary2, objectRecord, place);
    case MarkerSort::KeyPoint:
      return keepLastTwo(markers.keyPoint1, markers.keyPoint2, objectRecord, place);
    case MarkerSort::None:
      return;
  }
}

MarkerRole markerRoleOf(const MarkerSet& markers, Bytes objectRecord) {
  // A slot is only ever filled from a record of a marker kind, so a record
  // long enough to hold another kind matches none: most Objects records
  // are known at once, without comparing their bytes with four slots.
  if (objectRecord.size() >= kObjectKindAt + 2 &&
      markerSort(objectKind(objectRecord)) == MarkerSort::None)
    return MarkerRole::None;
  const std::array<std::uint8_t, kMarkerSlotSize> first = firstBytes(objectRecord);
  for (MarkerRole role : kMarkerRoles) {
    const MarkerSlot& slot = markers.slot(role);
    if (slot.filled && slot.bytes == first) return role;
  }
  return MarkerRole::None;
}

MarkerCheck checkMarkers(MarkerSet& markers, Operation operation, bool reorder) {
  switch (operation) {
    case Operation::Move:
      if (!markers.bothBoundaries()) return {MissingMarkers::BoundaryMarkers, std::nullopt};
      if (!markers.bothKeyPoints()) return {MissingMarkers::KeyPointMarkers, std::nullopt};
      return {};
    case Operation::Delete:
      if (!markers.bothBoundaries()) return {MissingMarkers::BoundaryMarkers, std::nullopt};
      emptyKeyPoints(markers);
      return {};
    case Operation::Copy:
    case Operation::Cut:
      if (!markers.bothBoundaries()) return {MissingMarkers::BoundaryMarkers, std::nullopt};
      return chooseKeyPoint(markers, operation, reorder);
    case Operation::Paste:
      return chooseKeyPoint(markers, operation, reorder);
    case Operation::MoveAll:
      if (!markers.bothKeyPoints()) return {MissingMarkers::KeyPointMarkers, std::nullopt};
      return {};
  }
  return {};
}

MarkerCheck settleMarkers(MarkerSet& markers, Operation operation, bool reorder) {
  if (reorder) emptyKeyPoints(markers);
  return checkMarkers(markers, operation, reorder);
}

}  // namespace scenery
