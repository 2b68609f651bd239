/*
 * Checks which locations belong to a group and where its records go. markersAt makes a MarkerSet
 * the way a scan does, and from it come the extent, the group of an operation and the move between
 * the key points. Extents compare working coordinates, while Group answers for raw ones, so one
 * test holds the two against each other over many extents and points. The last tests cover the
 * arithmetic of Move and Paste, including the wrap.
 */
#include "scenery/group.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "builders/scenery_builder.h"

namespace scenery {
namespace {

using scenery::testing::kUnit;

// Three of the bounds lie off the whole units, so a test that looked at coarse words alone would
// get the edge cases wrong.
constexpr RawCoordinate kLowU = 100 * kUnit + 0x1234;
constexpr RawCoordinate kHighU = 200 * kUnit;
constexpr RawCoordinate kLowV = -50 * kUnit - 0x0777;
constexpr RawCoordinate kHighV = 80 * kUnit + 0x8000;
constexpr RawCoordinate kMidU = 150 * kUnit;
constexpr RawCoordinate kMidV = 10 * kUnit;

// The set of a scan of boundary markers at `first` and `second`, key
// points at `from` and `to`.
MarkerSet markersAt(Location first, Location second, Location from = {}, Location to = {}) {
  // Goes through noteMarker with real object records, so the slot is chosen by the record's kind:
  // 0x20 and 0x21 are the boundary, 0x22 and 0x23 the key points. Key points left out are still
  // noted, at (0, 0).
  MarkerSet markers;
  for (const auto& [kind, location] :
       {std::pair{0x20, first}, {0x21, second}, {0x22, from}, {0x23, to}})
    noteMarker(markers, testing::object(static_cast<std::uint16_t>(kind), location).bytes());
  return markers;
}

TEST(Group, ExtentIncludesEveryEdgeAndNothingBeyond) {
  static const struct {
    const char* name;
    Location at;
    bool inside;
  } kCases[] = {
      {"on uMin", {kLowU, kMidV}, true},
      {"on uMax", {kHighU, kMidV}, true},
      {"on vMin", {kMidU, kLowV}, true},
      {"on vMax", {kMidU, kHighV}, true},
      {"on a corner", {kHighU, kLowV}, true},
      {"one raw step below uMin", {kLowU - 1, kMidV}, false},
      {"one raw step beyond uMax", {kHighU + 1, kMidV}, false},
      {"one raw step below vMin", {kMidU, kLowV - 1}, false},
      {"one raw step beyond vMax", {kMidU, kHighV + 1}, false},
      {"u inside, v far out", {kMidU, 3000 * kUnit}, false},
  };
  // Corners given high u with low v: the extent orders them.
  const MarkerSet markers = markersAt({kHighU, kLowV}, {kLowU, kHighV});
  const GroupExtent extent = groupExtent(markers);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extent.contains(c.at), c.inside);
    // These operations work on the records within the boundary; MoveAll and Paste below take in
    // the points outside it too.
    for (Operation operation :
         {Operation::Move, Operation::Delete, Operation::Copy, Operation::Cut})
      EXPECT_EQ(groupOf(markers, operation).contains(c.at), c.inside);
    EXPECT_TRUE(groupOf(markers, Operation::MoveAll).contains(c.at));
    EXPECT_TRUE(groupOf(markers, Operation::Paste).contains(c.at));
  }
}

// The two u values are one raw step apart, but their working values are about 0.000004 and
// 65535.99999, the two ends of the range. The extent runs between the working values, so u = 0,
// working 16384, lies inside.
TEST(Group, BoundaryMarkersAcrossTheWrapSpanAlmostAllOfU) {
  const GroupExtent extent =
      groupExtent(markersAt({-1073741827, 100 * kUnit}, {-1073741828, 200 * kUnit}));
  EXPECT_TRUE(extent.contains({0, 150 * kUnit}));
  EXPECT_TRUE(extent.contains({std::numeric_limits<RawCoordinate>::max(), 150 * kUnit}));
  EXPECT_FALSE(extent.contains({0, 250 * kUnit}));
}

TEST(Group, RawTestAnswersAsTheExtentDoes) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr RawCoordinate kMin = std::numeric_limits<RawCoordinate>::min();
  constexpr RawCoordinate kMax = std::numeric_limits<RawCoordinate>::max();
  // The first three come from markers: ordinary corners, corners across the wrap with the full raw
  // range of v, and a single point. The rest are written directly, to reach bounds that markers
  // cannot give.
  std::vector<GroupExtent> extents = {
      groupExtent(markersAt({kHighU, kLowV}, {kLowU, kHighV})),
      groupExtent(markersAt({-1073741827, kMin}, {-1073741828, kMax})),
      groupExtent(markersAt({kMidU, kMidV}, {kMidU, kMidV})),
      {100.3, 200.7, 16384.5, 16384.5},   // bounds between raw steps
      {0.0, 65536.0, 0.0, 65536.0},       // everything
      {0.0, 0.0, 0.0, 65536.0},           // no u at all
      {300.0, 200.0, 0.0, 65536.0},       // inverted
      {-5.0, 70000.0, 65535.0, 99999.0},  // beyond the range of working values
      {kNaN, 200.0, 0.0, kNaN},           // comparisons with NaN never refuse
  };
  // The fixed seed makes a failure come back on the next run.
  std::mt19937 random(20261221);
  for (int i = 0; i < 200; ++i) {
    auto raw = [&] { return static_cast<RawCoordinate>(random()); };
    extents.push_back(groupExtent(markersAt({raw(), raw()}, {raw(), raw()})));
  }
  for (const GroupExtent& extent : extents) {
    const Group group(extent, {}, false);
    // The ends of the raw range, then the lowest and the highest working coordinate, which are
    // neighbours as raw values.
    std::vector<RawCoordinate> us = {kMin, kMax, kLowestWorkingRaw, kLowestWorkingRaw - 1};
    std::vector<RawCoordinate> vs = us;
    // Each bound's nearest raw values, the order wrapping around.
    auto near = [](double bound, std::vector<RawCoordinate>& into) {
      // Takes the raw values two steps below to two steps above the bound, where an error of one
      // step would show and random points would hardly land. The unsigned arithmetic lets order 0
      // go back to the top of the order.
      for (std::uint32_t step = 0; step < 5; ++step)
        into.push_back(rawAtWorkingOrder(workingOrder(workingToRaw(bound)) + step - 2));
    };
    near(extent.uMin, us), near(extent.uMax, us), near(extent.vMin, vs), near(extent.vMax, vs);
    for (int i = 0; i < 20; ++i) {
      us.push_back(static_cast<RawCoordinate>(random()));
      vs.push_back(static_cast<RawCoordinate>(random()));
    }
    // With 34 values on each axis this makes 1156 points for an extent.
    for (RawCoordinate u : us)
      for (RawCoordinate v : vs)
        ASSERT_EQ(group.contains({u, v}), extent.contains({u, v}))
            << extent.uMin << ".." << extent.uMax << ", " << extent.vMin << ".." << extent.vMax
            << " at " << u << ", " << v;
  }
}

TEST(Group, MovesByTheKeyPointDifference) {
  const MoveDelta delta =
      moveDelta(markersAt({}, {}, {100 * kUnit, 100 * kUnit}, {1100 * kUnit, -1900 * kUnit}));
  // Compared exactly: the difference of two places whole units apart must carry no rounding error
  // from the working values' 0.00005.
  EXPECT_EQ(delta.du, 1000.0);
  EXPECT_EQ(delta.dv, -2000.0);
  EXPECT_EQ(delta.moved({100 * kUnit, 100 * kUnit}), (Location{1100 * kUnit, -1900 * kUnit}));
  // Working 49151.00005 moved by 16386 units passes 65536 and comes back
  // as working 1.00005, raw -16383 units.
  EXPECT_EQ((MoveDelta{16386.0, 0.0}.moved({32767 * kUnit, 0})), (Location{-16383 * kUnit, 0}));
  // A zero move still has to give back the same raw value, also on both sides of the wrap and at
  // the ends of the range.
  for (RawCoordinate raw :
       {0, -1, 0x00012345, -1073741827, -1073741828, std::numeric_limits<RawCoordinate>::min(),
        std::numeric_limits<RawCoordinate>::max()}) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(MoveDelta{}.moved({raw, raw}), (Location{raw, raw}));
  }
}

TEST(Group, PasteCarriesTheReferencePointToTheKeyPoint) {
  const Location reference{10 * kUnit + 7, 20 * kUnit};
  const Location keyPoint{-300 * kUnit, 45 * kUnit + 0x8000};
  EXPECT_EQ(pastedLocation(reference, reference, keyPoint), keyPoint);
  // The record lies 2 units of u beyond the reference point and 1 unit of v below it, and keeps
  // that distance from the key point: -300 + 2 and 45 - 1. The 7 raw steps cancel out, and the key
  // point's half unit stays.
  EXPECT_EQ(pastedLocation({12 * kUnit + 7, 19 * kUnit}, reference, keyPoint),
            (Location{-298 * kUnit, 44 * kUnit + 0x8000}));
  // Back into the place it came from: every raw value as it was.
  for (Location at : {Location{0, 0}, Location{-123456789, 987654}, Location{1 << 29, -(1 << 29)}})
    EXPECT_EQ(pastedLocation(at, reference, reference), at);
}

}  // namespace
}  // namespace scenery
