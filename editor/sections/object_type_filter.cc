/*
 * Finds an Objects record's type from its kind and looks that type up in the selection.
 */
#include "editor/sections/object_type_filter.h"

namespace keldrin {

std::optional<int> objectTypeOf(scenery::Bytes record) {
  return scenery::objectTypeIndex(scenery::objectKind(record));
}

bool objectTypeSelected(const scenery::CategorySelection& selection, scenery::Bytes record) {
  std::optional<int> type = objectTypeOf(record);
  // Type 0 has the entry kFirstTypeEntry itself.
  return !type || selection.selected(scenery::kFirstTypeEntry + *type);
}

}  // namespace keldrin
