#include "editor/sections/record_location.h"

namespace keldrin {
namespace {

// Replaces the record's Location by change(Location): a coarse-only record
// keeps no Location of its own, so only its coarse words change.
template <typename Change>
void changeLocation(scenery::MutableBytes record, scenery::SectionKind section, Change change) {
  scenery::Location location = change(scenery::recordLocation(section, record));
  scenery::setRecordCoarse(record, scenery::coarseWord(location.u),
                           scenery::coarseWord(location.v));
  if (!scenery::isCoarseOnly(section, record)) scenery::setBodyLocation(section, record, location);
}

}  // namespace

void moveRecord(scenery::MutableBytes record, scenery::SectionKind section, const Group& group) {
  changeLocation(record, section, [&group](scenery::Location at) { return group.moved(at); });
}

void pasteRecord(scenery::MutableBytes record, scenery::SectionKind section,
                 scenery::Location reference, scenery::Location keyPoint) {
  changeLocation(record, section, [&](scenery::Location at) {
    return scenery::pastedLocation(at, reference, keyPoint);
  });
}

}  // namespace keldrin
