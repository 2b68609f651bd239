// Random sceneries for the tests that check a property over many files:
// records of every section with random bodies, and a group marked by the
// four markers, made from a seeded generator.
#pragma once

#include <cstdint>
#include <optional>

#include "builders/scenery_builder.h"
#include "tests/support/seed_loop.h"

namespace scenery::testing {

// Where a random scenery's positions fall.
enum class Spread {
  Near,      // within 20 units of the origin, the group among them
  Exact,     // raw values within +-2^29, where a move there and back is exact
  Anywhere,  // every raw value, the wrap included
};

struct RandomSceneryShape {
  Spread spread = Spread::Exact;
  // False puts both key points at one place, so that a Move is by zero.
  bool keyPointsApart = true;
  // Objects of the four marker kinds among the others, besides the four
  // markers placed for the group.
  bool strayMarkers = false;
  // When set, every record is made distinct by a serial number, from this
  // one on, in bytes 7 and 8, which no section uses for a field.
  std::optional<std::uint16_t> serialsFrom = std::nullopt;
};

// A scenery with up to eight records in every section and a random
// description, centre and boundary. Half the positions fall inside the
// group's rectangle, the rest anywhere in the spread. The group is marked
// by two boundary markers and two key point markers mixed among the
// objects, in file order boundary 1 before boundary 2 and key point 1
// before key point 2.
ByteVector randomScenery(Rng& rng, const RandomSceneryShape& shape = {});

}  // namespace scenery::testing
