/*
 * Rewrites a record's Location in place, by a group's move or by a paste.
 */
#include "editor/sections/record_location.h"

namespace keldrin {

void moveRecord(scenery::MutableBytes record, scenery::SectionKind section, scenery::Location from,
                const scenery::Group& group) {
  // The new Location comes from the caller's value, not the record, so a stale one would misplace
  // it.
  scenery::setRecordLocation(section, record, group.moved(from));
}

void pasteRecord(scenery::MutableBytes record, scenery::SectionKind section,
                 scenery::Location reference, scenery::Location keyPoint) {
  scenery::Location at = scenery::recordLocation(section, record);
  scenery::setRecordLocation(section, record, scenery::pastedLocation(at, reference, keyPoint));
}

}  // namespace keldrin
