// A record's Location changed in place: its body fields where its layout
// has them, and always its coarse words, which follow the new Location.
#pragma once

#include "scenery/coordinates.h"
#include "scenery/group.h"
#include "scenery/layout.h"

namespace keldrin {

// Moves the record, whose Location `from` the caller has read, by the
// group's delta.
void moveRecord(scenery::MutableBytes record, scenery::SectionKind section, scenery::Location from,
                const scenery::Group& group);
// Carries a CUT record from the CUT file's reference point to the key point.
void pasteRecord(scenery::MutableBytes record, scenery::SectionKind section,
                 scenery::Location reference, scenery::Location keyPoint);

}  // namespace keldrin
