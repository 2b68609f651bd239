/*
 * Names records by their kind fields, sorts marker kinds and writes body positions at the section
 * table's offsets. recordKindName chooses by section which fields to read and hands them to
 * navaidName or objectKindName; the latter goes through objectTypeIndex to the name table. Nothing
 * here keeps state, and the names returned are string literals.
 */
#include "scenery/layout.h"

namespace scenery {
namespace {

// Indexed by objectTypeIndex, so the order must follow the kinds; a dropped entry would still
// compile and leave a null pointer at the end.
constexpr const char* kObjectTypeNames[kObjectTypeCount] = {
    "Rect. Building Flat Roof",
    "Rect. Building Peaked Roof",
    "'L' Building Flat Roof",
    "'L' Building Peaked Roof",
    "Rev. 'L' Building Flat Roof",
    "Rev. 'L' Building Peaked Roof",
    "'T' Building Flat Roof",
    "'T' Building Peaked Roof",
    "'U' Building Flat Roof",
    "'U' Building Peaked Roof",
    "'H' Building Flat Roof",
    "'H' Building Peaked Roof",
    "Multi-side Building Flat Roof",
    "Multi-side Building Peaked Roof",
    "Control Tower",
    "Radio Tower",
    "Windsock",
    "Bridge",
    "Suspension Bridge",
    "Coniferous Tree",
    "Deciduous Tree",
    "Automobile",
    "Fuel Box",
    "Thermal Generator",
};

}  // namespace

// Leaves the coarse words alone; setRecordLocation writes both. In an Objects record v takes bytes
// 19 to 22 and u bytes 27 to 30.
void setBodyLocation(SectionKind kind, MutableBytes record, Location location) {
  const SectionLayout& layout = sectionLayout(kind);
  putLe32(record, layout.uAt, location.u);
  putLe32(record, layout.vAt, location.v);
}

const char* navaidName(std::uint8_t kind, std::uint8_t marker) {
  switch (kind) {
    case kNavaidNdb:
      return "NDB";
    case kNavaidSeeObject:
      return "SEE Object";
    case kNavaidVor:
      return "VOR";
    case kNavaidIls:
      return "ILS";
    case kNavaidMarkerBeacon:
      switch (marker) {
        case kMarkerInner:
          return "Inner Marker";
        case kMarkerOuter:
          return "Outer Marker";
        case kMarkerMiddle:
          return "Middle Marker";
        default:
          return "**** Unknown Marker Type *****";
      }
    default:
      return "**** Unknown Object Type ****";
  }
}

std::optional<int> objectTypeIndex(std::uint16_t kind) {
  if (kind < kFirstTypedKind || kind > kLastTypedKind) return std::nullopt;
  // Integer division pairs an even kind with the odd one after it: 32 and 33 both give 15, "Radio
  // Tower", and 49 gives 23, the last entry.
  return (kind - kFirstTypedKind) / 2;
}

const char* objectKindName(std::uint16_t kind) {
  std::optional<int> type = objectTypeIndex(kind);
  return type ? kObjectTypeNames[*type] : "****Unknown type****";
}

const char* recordKindName(SectionKind kind, Bytes record) {
  switch (kind) {
    case SectionKind::Navaids:
      // The marker type is read for every navaid, beacon or not, so the record must reach byte 10.
      return navaidName(navaidKind(record), markerType(record));
    case SectionKind::TimingGates:
      return isSeeObjectRecord(kind, record) ? "SEE Object" : "";
    case SectionKind::Objects:
      return objectKindName(objectKind(record));
    default:
      return "";
  }
}

MarkerSort markerSort(std::uint16_t kind) {
  for (std::uint16_t boundary : kBoundaryMarkerKinds)
    if (kind == boundary) return MarkerSort::Boundary;
  for (std::uint16_t keyPoint : kKeyPointMarkerKinds)
    if (kind == keyPoint) return MarkerSort::KeyPoint;
  return MarkerSort::None;
}

}  // namespace scenery
