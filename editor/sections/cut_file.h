// The CUT file, which carries a group between sceneries: laid out like a
// scenery file, with the group's records only and, in place of the centre,
// the reference point (the key point marker of the Copy or Cut).
#pragma once

#include "scenery/layout.h"

namespace keldrin {

// The 30 characters and the zero byte of every CUT file's description.
inline constexpr char kCutDescription[scenery::kDescriptionSize] = "KELDRIN .CUT Object Group     ";
static_assert(sizeof kCutDescription == scenery::kDescriptionSize);

}  // namespace keldrin
