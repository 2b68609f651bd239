#include "editor/sections/object_type_filter.h"

#include <cstdio>

namespace keldrin {
namespace {

std::optional<int> typeOfRecord(const Run& run) {
  return scenery::objectTypeIndex(scenery::objectKind(run.record.bytes()));
}

}  // namespace

bool objectTypeSelected(const Run& run) {
  std::optional<int> type = typeOfRecord(run);
  return !type || run.selection.selected(kFirstTypeEntry + *type);
}

void countObjectType(Run& run) {
  std::optional<int> type = typeOfRecord(run);
  if (!type) return;
  // A to L count in columns 20-22, M to X in 49-51, on the rows of their
  // lines on the selection screen.
  constexpr int kTypesPerColumn = 12;
  run.screen.setPosition(9 + *type % kTypesPerColumn, *type < kTypesPerColumn ? 20 : 49);
  char count[8];
  std::snprintf(count, sizeof count, "%3d", ++run.typeCounts[*type]);
  run.screen.write(count);
}

}  // namespace keldrin
