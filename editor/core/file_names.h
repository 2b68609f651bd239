// Every file name of a run, all derived from the scenery file name.
#pragma once

#include <string>

namespace keldrin {

struct FileNames {
  std::string scenery;  // as given, ".SC1" added when its last component has no '.'
  std::string base;     // up to the last '.' of its last component
  // Beside the file edited and named after it: a symbolic link at the
  // scenery's name leads elsewhere. Set when the scenery file is open.
  std::string backup;
  std::string cut;  // as typed, ".CUT" added when it has none; a Reorder's label
  std::string map;  // base + ".MAP"
};

// What the screens call a Reorder's temporary cut file, which has no name.
inline constexpr const char* kTemporaryCutFile = "KELDRIN.$$$";

// The names of a run, from the scenery file name as given or typed; the
// backup's is the scenery's own until the file is open.
FileNames deriveFileNames(const std::string& given);

}  // namespace keldrin
