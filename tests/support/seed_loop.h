// Tests that check a property over many random cases run them by seed:
// each case is made from a generator seeded with its number alone, so a
// failure names the seed that reproduces it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace scenery::testing {

using Rng = std::mt19937;

// A number from `low` to `high`, both included.
inline int uniform(Rng& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

inline bool coin(Rng& rng) {
  return uniform(rng, 0, 1) == 1;
}

// The Windows build runs its tests under wine, where each run of the
// editor costs some twenty times what it costs on Linux: there a loop
// checks every SCENERY_SEED_DIVISOR-th share of its seeds (the first
// ones), and the Linux build all of them.
#ifndef SCENERY_SEED_DIVISOR
#define SCENERY_SEED_DIVISOR 1
#endif

// Runs `body(rng, seed)` for the seeds 0 to count - 1, each with a new
// generator seeded by it. Every failure names its seed; a fatal failure
// ends the loop, as it would end a loop written in the test itself.
template <typename Body>
void forEachSeed(int count, Body&& body) {
  const int seeds = std::max(1, count / SCENERY_SEED_DIVISOR);
  for (int seed = 0; seed < seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Rng rng(static_cast<Rng::result_type>(seed));
    body(rng, seed);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace scenery::testing
