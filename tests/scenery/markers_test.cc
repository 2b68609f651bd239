#include "scenery/markers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/scenery_builder.h"

namespace scenery {
namespace {

using scenery::testing::at;
using scenery::testing::kUnit;

using testing::object;
using testing::Record;

// Objects records by name, in file order: an early radio tower, then the
// last two boundary markers and the two key point markers between them.
struct Named {
  char name;
  Record record;
};
const Named kObjects[] = {
    {'0', object(0x20, at(50, 50))},   {'b', object(4, at(120, 130))},
    {'B', object(0x20, at(100, 100))}, {'K', object(0x22, at(150, 150))},
    {'C', object(0x21, at(200, 200))}, {'L', object(0x23, at(170, 190))},
};

// Scans the named records and settles the markers for the operation;
// `roles` receives the names of the marker records.
MarkerCheck scan(const std::string& present, Operation operation, bool reorder,
                 std::string& roles) {
  MarkerSet markers;
  for (const Named& named : kObjects)
    if (present.find(named.name) != std::string::npos) noteMarker(markers, named.record.bytes());
  MarkerCheck check = settleMarkers(markers, operation, reorder);
  roles.clear();
  for (const Named& named : kObjects)
    if (present.find(named.name) != std::string::npos &&
        isMarkerRecord(markers, named.record.bytes()))
      roles += named.name;
  return check;
}

TEST(Markers, EachOperationTakesItsMarkers) {
  static const struct {
    const char* name;
    const char* present;
    Operation operation;
    bool reorder;
    MissingMarkers missing;
    const char* markerRecords;  // when nothing is missing
    const char* reference;      // the named reference point, if any
  } kCases[] = {
      {"Move", "0bBKCL", Operation::Move, false, MissingMarkers::None, "BKCL", ""},
      {"Move, one key point", "bBKC", Operation::Move, false, MissingMarkers::KeyPointMarkers, "",
       ""},
      {"Move, one boundary, one key point", "bBK", Operation::Move, false,
       MissingMarkers::BoundaryMarkers, "", ""},
      {"Move, no markers", "b", Operation::Move, false, MissingMarkers::BoundaryMarkers, "", ""},
      {"Delete", "0bBKCL", Operation::Delete, false, MissingMarkers::None, "BC", ""},
      {"Delete, three towers", "0bBC", Operation::Delete, false, MissingMarkers::None, "BC", ""},
      {"Delete, one boundary", "bBKL", Operation::Delete, false, MissingMarkers::BoundaryMarkers,
       "", ""},
      {"Copy, two key points", "bBKCL", Operation::Copy, false, MissingMarkers::None, "BCL", "L"},
      {"Copy, one key point", "bBKC", Operation::Copy, false, MissingMarkers::None, "BKC", "K"},
      {"Copy, no key point", "bBC", Operation::Copy, false, MissingMarkers::KeyPointMarker, "", ""},
      {"Cut, no boundary", "bKL", Operation::Cut, false, MissingMarkers::BoundaryMarkers, "", ""},
      {"Cut, the later key point", "bBCL", Operation::Cut, false, MissingMarkers::None, "BCL", "L"},
      {"Paste", "bBKCL", Operation::Paste, false, MissingMarkers::None, "L", ""},
      {"Paste, one key point", "bK", Operation::Paste, false, MissingMarkers::None, "K", ""},
      {"Paste, no key point", "bBC", Operation::Paste, false, MissingMarkers::KeyPointMarker, "",
       ""},
      {"Move All", "bKL", Operation::MoveAll, false, MissingMarkers::None, "KL", ""},
      {"Move All, one key point", "bBCL", Operation::MoveAll, false,
       MissingMarkers::KeyPointMarkers, "", ""},
      {"Reorder, cut pass", "bBKCL", Operation::Cut, true, MissingMarkers::None, "BC", ""},
      {"Reorder, cut pass, one boundary", "bBKL", Operation::Cut, true,
       MissingMarkers::BoundaryMarkers, "", ""},
      {"Reorder, paste pass", "bBKCL", Operation::Paste, true, MissingMarkers::None, "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string roles;
    MarkerCheck check = scan(c.present, c.operation, c.reorder, roles);
    EXPECT_EQ(check.missing, c.missing);
    if (c.missing != MissingMarkers::None) continue;
    EXPECT_EQ(roles, c.markerRecords);
    std::string reference = c.reference;
    EXPECT_EQ(check.referencePoint.has_value(),
              !reference.empty() && c.operation != Operation::Paste);
    for (const Named& named : kObjects) {
      if (reference == std::string(1, named.name)) {
        EXPECT_EQ(check.referencePoint, recordLocation(SectionKind::Objects, named.record.bytes()));
      }
    }
  }
}

TEST(Markers, SlotsCompareTheFirst31Bytes) {
  // A marker whose kind byte is 0 still fills its slot.
  MarkerSet markers;
  Record zeroKind = object(0x20, at(100, 100)).kind(0);
  noteMarker(markers, zeroKind.bytes());
  EXPECT_TRUE(markers.boundary1.filled);
  EXPECT_TRUE(isMarkerRecord(markers, zeroKind.bytes()));

  // Records equal in their first 31 bytes are one marker; byte 30 apart,
  // they are not.
  Record longer = object(0x21, at(200, 200), 40).byteAt(35, 0x55);
  noteMarker(markers, longer.bytes());
  EXPECT_TRUE(isMarkerRecord(markers, Record(longer).byteAt(35, 0xAA).bytes()));
  EXPECT_FALSE(isMarkerRecord(markers, Record(longer).byteAt(30, 0x01).bytes()));

  // A marker shorter than 31 bytes reads 0 beyond its end: its u is 0.
  Record shortKeyPoint = Record(27).le16At(kObjectKindAt, 0x23).le32At(19, 160 * kUnit);
  noteMarker(markers, shortKeyPoint.bytes());
  EXPECT_EQ(markers.keyPoint1.location(), (Location{0, 160 * kUnit}));
  EXPECT_TRUE(isMarkerRecord(markers, shortKeyPoint.bytes()));

  // An emptied slot keeps its Location and matches nothing.
  emptyMarkerSlots(markers);
  EXPECT_FALSE(isMarkerRecord(markers, longer.bytes()));
  EXPECT_EQ(markers.boundary2.location(), at(200, 200));
}

}  // namespace
}  // namespace scenery
