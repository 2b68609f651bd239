// The byte layout of scenery files: the header, the description text, the
// record head, the nine sections and where each record keeps its position.
// Every offset, size and table of the format lives in this header.
//
// A scenery file: a 42-byte header, a 31-byte description text, then nine
// sections in file order, each a run of records closed by the end byte 0x79.
// All multi-byte integers are little-endian; every file offset is 16 bits,
// so a file is at most 65535 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "scenery/byte_order.h"
#include "scenery/coordinates.h"

namespace scenery {

// --- Sizes and limits -------------------------------------------------------
inline constexpr std::size_t kHeaderSize = 42;
inline constexpr std::size_t kDescriptionSize = 31;
inline constexpr std::size_t kRecordHeadSize = 7;
inline constexpr std::size_t kMaxBodySize = 16384;
inline constexpr std::size_t kRecordBufferSize = kRecordHeadSize + kMaxBodySize;  // 16391
inline constexpr std::size_t kMaxFileSize = 65535;
inline constexpr std::uint8_t kEndByte = 0x79;
inline constexpr std::size_t kSectionCount = 9;
// Where a file of the standard shape keeps its description and first section.
inline constexpr std::uint16_t kStandardDescriptionOffset = kHeaderSize;                 // 42
inline constexpr std::uint16_t kStandardNavaidsOffset = kHeaderSize + kDescriptionSize;  // 73
static_assert(kRecordBufferSize == 16391);
static_assert(kStandardNavaidsOffset == 73);

// --- Header fields (offsets in the 42-byte header) ---------------------------
inline constexpr std::size_t kEndOffsetAt = 0;          // u16: the file's length
inline constexpr std::size_t kDescriptionOffsetAt = 4;  // u16
inline constexpr std::size_t kSectionOffsetsAt = 8;     // 9 x u16, in section order
inline constexpr std::size_t kCentreVAt = 26;           // s32 raw
inline constexpr std::size_t kCentreUAt = 30;           // s32 raw
inline constexpr std::size_t kBoundaryAt = 34;          // u16
static_assert(kSectionOffsetsAt + 2 * kSectionCount == kCentreVAt);
static_assert(kBoundaryAt + 2 + 6 == kHeaderSize);

// --- Record head (offsets in every record) -----------------------------------
inline constexpr std::size_t kKindAt = 0;     // byte; never the end byte
inline constexpr std::size_t kLengthAt = 1;   // u16: the whole record, head included
inline constexpr std::size_t kCoarseUAt = 3;  // s16
inline constexpr std::size_t kCoarseVAt = 5;  // s16
static_assert(kCoarseVAt + 2 == kRecordHeadSize);

// --- Navaids records ---------------------------------------------------------
inline constexpr std::size_t kNavaidKindAt = 9;
inline constexpr std::size_t kMarkerTypeAt = 10;
inline constexpr std::uint8_t kNavaidNdb = 5;
inline constexpr std::uint8_t kNavaidSeeObject = 11;
inline constexpr std::uint8_t kNavaidVor = 29;
inline constexpr std::uint8_t kNavaidMarkerBeacon = 37;
inline constexpr std::uint8_t kNavaidIls = 79;
inline constexpr std::uint8_t kMarkerInner = 246;
inline constexpr std::uint8_t kMarkerOuter = 248;
inline constexpr std::uint8_t kMarkerMiddle = 250;

// --- Timing Gates records ----------------------------------------------------
// A record of exactly this length is a timing gate; any other is a SEE object.
inline constexpr std::uint16_t kTimingGateLength = 57;

// --- Objects records ---------------------------------------------------------
inline constexpr std::size_t kObjectKindAt = 15;  // u16
// Kinds 2..49 form 24 object types A..X of two kinds each.
inline constexpr std::uint16_t kFirstTypedKind = 2;
inline constexpr std::uint16_t kLastTypedKind = 49;
inline constexpr int kObjectTypeCount = 24;
// Marker objects: radio towers mark the group's corners, windsocks its key point.
inline constexpr std::uint16_t kBoundaryMarkerKinds[] = {0x20, 0x21};
inline constexpr std::uint16_t kKeyPointMarkerKinds[] = {0x22, 0x23};
// Markers are recognised by their first 31 bytes.
inline constexpr std::size_t kMarkerSlotSize = 31;
static_assert((kLastTypedKind - kFirstTypedKind + 1) / 2 == kObjectTypeCount);

// --- Sections ----------------------------------------------------------------
enum class SectionKind : std::uint8_t {
  Navaids,
  Polygons,
  Rivers,
  Roads,
  Lines,
  Runways,
  Mountains,
  TimingGates,
  Objects,
};

// Which records of a section hold their position in the coarse words.
enum class CoarseOnlyRule : std::uint8_t {
  None,
  NavaidBeaconsAndSee,  // Navaids: marker beacons and SEE objects
  TimingGateSee,        // Timing Gates: every record not of the timing gate length
};

struct SectionLayout {
  SectionKind kind;
  int number;           // 1..9, as in listings and MAP files
  const char* name;     // "Timing Gates"
  std::size_t entryAt;  // its entry in the header's sectionOffsets
  std::size_t uAt;      // body Location, in record offsets
  std::size_t vAt;
  CoarseOnlyRule coarseOnly;
};

inline constexpr std::array<SectionLayout, kSectionCount> kSections = {{
    {SectionKind::Navaids, 1, "Navaids", 8, 16, 12, CoarseOnlyRule::NavaidBeaconsAndSee},
    {SectionKind::Polygons, 2, "Polygons", 10, 19, 11, CoarseOnlyRule::None},
    {SectionKind::Rivers, 3, "Rivers", 12, 19, 11, CoarseOnlyRule::None},
    {SectionKind::Roads, 4, "Roads", 14, 19, 11, CoarseOnlyRule::None},
    {SectionKind::Lines, 5, "Lines", 16, 19, 11, CoarseOnlyRule::None},
    {SectionKind::Runways, 6, "Runways", 18, 32, 24, CoarseOnlyRule::None},
    {SectionKind::Mountains, 7, "Mountains", 20, 25, 17, CoarseOnlyRule::None},
    {SectionKind::TimingGates, 8, "Timing Gates", 22, 25, 17, CoarseOnlyRule::TimingGateSee},
    {SectionKind::Objects, 9, "Objects", 24, 27, 19, CoarseOnlyRule::None},
}};

constexpr const SectionLayout& sectionLayout(SectionKind kind) {
  return kSections[static_cast<std::size_t>(kind)];
}
static_assert(sectionLayout(SectionKind::Objects).entryAt == kSectionOffsetsAt + 16);

// --- The header --------------------------------------------------------------
struct SceneryHeader {
  std::array<std::uint8_t, kHeaderSize> bytes{};

  std::uint16_t endOffset() const { return getLe16(bytes, kEndOffsetAt); }
  void setEndOffset(std::uint16_t offset) { putLe16(bytes, kEndOffsetAt, offset); }
  std::uint16_t descriptionOffset() const { return getLe16(bytes, kDescriptionOffsetAt); }
  void setDescriptionOffset(std::uint16_t offset) { putLe16(bytes, kDescriptionOffsetAt, offset); }
  std::uint16_t sectionOffset(SectionKind kind) const {
    return getLe16(bytes, sectionLayout(kind).entryAt);
  }
  void setSectionOffset(SectionKind kind, std::uint16_t offset) {
    putLe16(bytes, sectionLayout(kind).entryAt, offset);
  }
  // The centre is stored v first (26), u second (30).
  Location centre() const { return {getLe32(bytes, kCentreUAt), getLe32(bytes, kCentreVAt)}; }
  void setCentre(Location centre) {
    putLe32(bytes, kCentreUAt, centre.u);
    putLe32(bytes, kCentreVAt, centre.v);
  }
  std::uint16_t boundary() const { return getLe16(bytes, kBoundaryAt); }
};

// --- Records -----------------------------------------------------------------
// A record as it lies in a buffer: its head and as much of its body as the
// buffer holds. Fields beyond the buffer are refused by the byte helpers.
inline std::uint8_t recordKind(Bytes record) {
  return getByte(record, kKindAt);
}
inline std::uint16_t recordLength(Bytes record) {
  return getLe16(record, kLengthAt);
}
inline CoarseWord recordCoarseU(Bytes record) {
  return getLe16Signed(record, kCoarseUAt);
}
inline CoarseWord recordCoarseV(Bytes record) {
  return getLe16Signed(record, kCoarseVAt);
}
inline void setRecordCoarse(MutableBytes record, CoarseWord u, CoarseWord v) {
  putLe16(record, kCoarseUAt, static_cast<std::uint16_t>(u));
  putLe16(record, kCoarseVAt, static_cast<std::uint16_t>(v));
}
inline std::uint8_t navaidKind(Bytes record) {
  return getByte(record, kNavaidKindAt);
}
inline std::uint8_t markerType(Bytes record) {
  return getByte(record, kMarkerTypeAt);
}
inline std::uint16_t objectKind(Bytes record) {
  return getLe16(record, kObjectKindAt);
}

// A length a record can have: its head at least, and no more than the buffer.
constexpr bool validRecordLength(std::uint16_t length) {
  return length >= kRecordHeadSize && length <= kRecordBufferSize;
}

// True when the record's position is its coarse words rather than its body.
// Inline, as recordLocation(): the section pass asks for every record of a
// selected section, with the section's layout at hand.
inline bool isCoarseOnly(const SectionLayout& section, Bytes record) {
  switch (section.coarseOnly) {
    case CoarseOnlyRule::NavaidBeaconsAndSee: {
      std::uint8_t navaid = navaidKind(record);
      return navaid == kNavaidMarkerBeacon || navaid == kNavaidSeeObject;
    }
    case CoarseOnlyRule::TimingGateSee:
      return recordLength(record) != kTimingGateLength;
    case CoarseOnlyRule::None:
      break;
  }
  return false;
}
inline bool isCoarseOnly(SectionKind kind, Bytes record) {
  return isCoarseOnly(sectionLayout(kind), record);
}
// The record's position: the body fields, or the coarse words as raw values.
[[gnu::always_inline]] inline Location recordLocation(const SectionLayout& section, Bytes record) {
  if (isCoarseOnly(section, record))
    return {coarseToRaw(recordCoarseU(record)), coarseToRaw(recordCoarseV(record))};
  return {getLe32(record, section.uAt), getLe32(record, section.vAt)};
}
inline Location recordLocation(SectionKind kind, Bytes record) {
  return recordLocation(sectionLayout(kind), record);
}
// Stores a body Location into the record (not for coarse-only records).
void setBodyLocation(SectionKind kind, MutableBytes record, Location location);
// Gives the record a new position: its coarse words always, its body
// Location unless it is coarse-only (whose body then stays as it was).
// Inline, as the next one: the section pass calls them for every record
// of the group.
inline void setRecordLocation(SectionKind kind, MutableBytes record, Location location) {
  setRecordCoarse(record, coarseWord(location.u), coarseWord(location.v));
  if (!isCoarseOnly(kind, record)) setBodyLocation(kind, record, location);
}
// SEE objects, which a group operation never moves, copies or cuts: the
// Navaids of kind 11, and the Timing Gates records not of the gate length.
inline bool isSeeObjectRecord(SectionKind kind, Bytes record) {
  if (kind == SectionKind::Navaids) return navaidKind(record) == kNavaidSeeObject;
  if (kind == SectionKind::TimingGates) return recordLength(record) != kTimingGateLength;
  return false;
}

// The lister's name of a navaid, by its kind and, for a beacon, marker type.
const char* navaidName(std::uint8_t kind, std::uint8_t markerType);

// The object type 0..23 (A..X) of an Objects kind, or nothing.
std::optional<int> objectTypeIndex(std::uint16_t kind);
inline char objectTypeLetter(int typeIndex) {
  return static_cast<char>('A' + typeIndex);
}
// The lister's name of an object kind.
const char* objectKindName(std::uint16_t kind);
// The lister's name of a record: its navaid or object kind, "SEE Object"
// for a Timing Gates SEE object, "" for any other record.
const char* recordKindName(SectionKind kind, Bytes record);

enum class MarkerSort : std::uint8_t { None, Boundary, KeyPoint };
MarkerSort markerSort(std::uint16_t objectKind);

}  // namespace scenery
