// A group given as numbers instead of marked by marker records: two
// opposite corners of its rectangle, the two points of a move, the key
// point of a Copy, Cut or Paste. Each number is a working coordinate as
// the lister prints it, turned into a raw Location by the format's own
// working-to-raw conversion; from then on the group is what marker records
// at those raw Locations would make of it, so that both programs, and an
// edit by numbers and an edit by markers, take the same records.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "scenery/coordinates.h"
#include "scenery/markers.h"

namespace scenery {

// The given points, as raw Locations; each present only when given.
struct GivenGroup {
  std::optional<std::array<Location, 2>> rectangle;  // two opposite corners
  std::optional<Location> from;                      // a move's reference point
  std::optional<Location> to;                        // and its new place
  std::optional<Location> keyPoint;                  // Copy, Cut, Paste
};

// The largest working coordinate a point may be given with.
inline constexpr double kLargestGivenCoordinate = 65536.0;

// A finite decimal from 0 to 65536 ("16520", "16520.25", ".5"); nothing
// for any other text, signs and exponents included.
std::optional<double> parseWorkingCoordinate(std::string_view text);
// "U:V" as a raw Location.
std::optional<Location> parseGivenPoint(std::string_view text);
// "U1:V1,U2:V2": exactly two corners.
std::optional<std::array<Location, 2>> parseGivenRectangle(std::string_view text);

// The options that give the points, as both programs name them:
// --rectangle, --from, --to and --key-point.
enum class GivenOption { Rectangle, From, To, KeyPoint };
// Sets the option's point from its text; false when the text is not one.
bool setGivenPoint(GivenGroup& given, GivenOption option, std::string_view text);
// What the option takes, for a usage error: "a point U:V, each number
// from 0 to 65536".
const char* givenPointForm(GivenOption option);

// The points an operation needs, as bits; a Reorder needs what its Cut
// pass needs but its key point.
enum GivenPoints : unsigned {
  kGivenRectangle = 1,
  kGivenMove = 2,  // from and to
  kGivenKeyPoint = 4,
};
unsigned givenPointsNeeded(Operation operation, bool reorder);

// The marker slots as marker records at the given places would leave them
// after the operation's rules, every slot empty so that no record of the
// file is a marker record: the boundary slots at the corners, the key
// point slots at from and to or, for Copy, Cut and Paste, the key point in
// keyPoint1. The check tells the reference point of Copy and Cut outside
// a Reorder. The points the operation needs must be given.
MarkerCheck placeGivenGroup(MarkerSet& markers, const GivenGroup& given, Operation operation,
                            bool reorder);

}  // namespace scenery
