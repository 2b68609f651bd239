// Every file name of a run, all derived from the scenery file name.
#pragma once

#include <string>

namespace keldrin {

struct FileNames {
  std::string scenery;       // as given, ".SC1" added when it has no '.'
  std::string base;          // up to its last '.'
  std::string source;        // the scenery file, or the intermediate file
  std::string destination;   // base + ".$$$"
  std::string intermediate;  // base + ".###"
  std::string backup;        // base + ".BAK"
  std::string cut;           // typed name + ".CUT", or the temporary cut file
  std::string map;           // base + ".MAP"
};

// The CUT file a Reorder's first pass writes and its second pass reads.
inline constexpr const char* kTemporaryCutFile = "KELDRIN.$$$";

// The names of a run, from the scenery file name as given or typed.
FileNames deriveFileNames(const std::string& given);

}  // namespace keldrin
