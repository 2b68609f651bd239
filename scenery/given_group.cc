/*
 * Takes a group's rectangle and points from text and puts them in the marker slots that marker
 * records would otherwise fill. setGivenPoint parses one option into a GivenGroup; placeGivenGroup
 * later asks givenPointsNeeded what the operation uses and fills those slots alone, so a point it
 * does not need has no effect. Numbers are typed as working coordinates and kept as raw ones.
 */
#include "scenery/given_group.h"

#include <charconv>
#include <cmath>

#include "scenery/layout.h"

namespace scenery {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits, at most one '.', and at least one digit.
bool isPlainDecimal(std::string_view text) {
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (isDigit(c)) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// An empty slot whose bytes hold a marker record's Location.
void placeSlot(MarkerSlot& slot, Location at) {
  // Cleared first, so that nothing of an earlier record stays around the location.
  slot.bytes = {};
  setBodyLocation(SectionKind::Objects, slot.bytes, at);
  slot.filled = false;
}

}  // namespace

std::optional<double> parseWorkingCoordinate(std::string_view text) {
  // Checked before from_chars, which would also take a minus sign, "inf" or "nan".
  if (!isPlainDecimal(text)) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (error != std::errc() || stop != end) return std::nullopt;
  if (!std::isfinite(value) || value < 0 || value > kLargestGivenCoordinate) return std::nullopt;
  return value;
}

std::optional<Location> parseGivenPoint(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // A second ':' stays in the text for v and fails there, so "1:2:3" is refused.
  std::optional<double> u = parseWorkingCoordinate(text.substr(0, colon));
  std::optional<double> v = parseWorkingCoordinate(text.substr(colon + 1));
  if (!u || !v) return std::nullopt;
  // Typed 16384 gives (16384 - 16384.00005) * 65536, about -3.28, which truncates to raw -3.
  return Location{workingToRaw(*u), workingToRaw(*v)};
}

std::optional<std::array<Location, 2>> parseGivenRectangle(std::string_view text) {
  std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::optional<Location> first = parseGivenPoint(text.substr(0, comma));
  std::optional<Location> second = parseGivenPoint(text.substr(comma + 1));
  if (!first || !second) return std::nullopt;
  return std::array<Location, 2>{*first, *second};
}

bool setGivenPoint(GivenGroup& given, GivenOption option, std::string_view text) {
  if (option == GivenOption::Rectangle) {
    // A text that does not parse also clears what an earlier one had set.
    given.rectangle = parseGivenRectangle(text);
    return given.rectangle.has_value();
  }
  std::optional<Location>& point = option == GivenOption::From ? given.from
                                   : option == GivenOption::To ? given.to
                                                               : given.keyPoint;
  point = parseGivenPoint(text);
  return point.has_value();
}

const char* givenPointForm(GivenOption option) {
  return option == GivenOption::Rectangle ? "two corners U1:V1,U2:V2, each number from 0 to 65536"
                                          : "a point U:V, each number from 0 to 65536";
}

// Combines the kGiven bits. With reorder, Copy, Cut and Paste need no key point: Copy goes from
// rectangle and key point to the rectangle alone, and Paste to nothing.
unsigned givenPointsNeeded(Operation operation, bool reorder) {
  switch (operation) {
    case Operation::Move:
      return kGivenRectangle | kGivenMove;
    case Operation::MoveAll:
      return kGivenMove;
    case Operation::Delete:
      return kGivenRectangle;
    case Operation::Copy:
    case Operation::Cut:
      return reorder ? unsigned{kGivenRectangle} : kGivenRectangle | kGivenKeyPoint;
    case Operation::Paste:
      return reorder ? 0u : unsigned{kGivenKeyPoint};
  }
  return 0;
}

MarkerCheck placeGivenGroup(MarkerSet& markers, const GivenGroup& given, Operation operation,
                            bool reorder) {
  // Emptied first, so that a slot not filled below holds no marker of an earlier group.
  emptyMarkerSlots(markers);
  unsigned needed = givenPointsNeeded(operation, reorder);
  if ((needed & kGivenRectangle) && given.rectangle) {
    placeSlot(markers.boundary1, (*given.rectangle)[0]);
    placeSlot(markers.boundary2, (*given.rectangle)[1]);
  }
  // Both ends or neither: one alone leaves the two key point slots empty.
  if ((needed & kGivenMove) && given.from && given.to) {
    placeSlot(markers.keyPoint1, *given.from);
    placeSlot(markers.keyPoint2, *given.to);
  }
  // The single key point shares the slot that a Move uses for its start; no operation needs both.
  // Copy and Cut also hand the point back in the result, while Paste has it in the slot only.
  if (!(needed & kGivenKeyPoint) || !given.keyPoint) return {};
  placeSlot(markers.keyPoint1, *given.keyPoint);
  if (operation == Operation::Paste) return {};
  return {MissingMarkers::None, *given.keyPoint};
}

}  // namespace scenery
