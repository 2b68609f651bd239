/*
 * Derives a run's file names; the others are built from the completed scenery name, so that one is
 * set first.
 */
#include "editor/core/file_names.h"

#include "scenery/file_names.h"

namespace keldrin {

FileNames deriveFileNames(const std::string& given) {
  FileNames names;
  names.scenery = scenery::sceneryFileName(given);
  names.base = scenery::baseName(names.scenery);
  names.backup = scenery::backupFileName(names.scenery);
  names.map = scenery::mapFileName(names.scenery);
  return names;
}

}  // namespace keldrin
