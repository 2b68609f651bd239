#include "editor/core/file_names.h"

namespace keldrin {

FileNames deriveFileNames(const std::string& given) {
  FileNames names;
  names.scenery = given;
  std::size_t dot = given.rfind('.');
  if (dot == std::string::npos) {
    names.base = given;
    names.scenery += ".SC1";
  } else {
    names.base = given.substr(0, dot);
  }
  names.source = names.scenery;
  names.destination = names.base + ".$$$";
  names.intermediate = names.base + ".###";
  names.backup = names.base + ".BAK";
  names.map = names.base + ".MAP";
  return names;
}

}  // namespace keldrin
