// Object types A to X of the Objects section: the filter by the selection.
#pragma once

#include <optional>

#include "scenery/category_selection.h"
#include "scenery/layout.h"

namespace keldrin {

// The object type of an Objects record, 0 for A; none for a kind without.
std::optional<int> objectTypeOf(scenery::Bytes record);
// Whether the record's object type is selected; a record without an object
// type is never held back.
bool objectTypeSelected(const scenery::CategorySelection& selection, scenery::Bytes record);

}  // namespace keldrin
