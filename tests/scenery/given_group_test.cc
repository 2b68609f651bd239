#include "scenery/given_group.h"

#include <gtest/gtest.h>

namespace scenery {
namespace {

// Each number goes through the format's own working-to-raw conversion.
TEST(GivenGroup, ReadsWorkingCoordinatesAsTheListerPrintsThem) {
  const struct {
    const char* text;
    double working;
  } kCases[] = {
      {"0:65536", 0}, {"16520.2500:7", 16520.25}, {".5:7", 0.5}, {"12.:7", 12}, {"00017:7", 17},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::optional<Location> point = parseGivenPoint(c.text);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->u, workingToRaw(c.working));
  }
  std::optional<std::array<Location, 2>> corners = parseGivenRectangle("1:2,65536:0");
  ASSERT_TRUE(corners);
  EXPECT_EQ((*corners)[1], (Location{workingToRaw(65536), workingToRaw(0)}));
}

// The slots stand where marker records at the points would, and none is
// filled, so that no record of the file is taken for a marker.
TEST(GivenGroup, PlacesEmptySlotsAtThePoints) {
  GivenGroup given;
  given.rectangle = {{{1, 2}, {3, 4}}};
  given.from = Location{5, 6};
  given.to = Location{7, 8};
  given.keyPoint = Location{9, 10};
  MarkerSet markers;
  MarkerCheck move = placeGivenGroup(markers, given, Operation::Move, false);
  EXPECT_EQ(move.missing, MissingMarkers::None);
  EXPECT_FALSE(move.referencePoint);
  EXPECT_EQ(markers.boundary2.location(), (Location{3, 4}));
  EXPECT_EQ(markers.keyPoint1.location(), (Location{5, 6}));
  EXPECT_EQ(markers.keyPoint2.location(), (Location{7, 8}));
  EXPECT_FALSE(markers.boundary1.filled || markers.boundary2.filled || markers.keyPoint1.filled ||
               markers.keyPoint2.filled);
  EXPECT_EQ(placeGivenGroup(markers, given, Operation::Cut, false).referencePoint,
            (Location{9, 10}));
  EXPECT_FALSE(placeGivenGroup(markers, given, Operation::Cut, true).referencePoint);
  EXPECT_FALSE(placeGivenGroup(markers, given, Operation::Paste, false).referencePoint);
  EXPECT_EQ(markers.keyPoint1.location(), (Location{9, 10}));
}

}  // namespace
}  // namespace scenery
