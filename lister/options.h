// SCNLIST's command line, read the way GNU tools read theirs: options may
// stand anywhere before "--", which ends them; every other argument names
// a file, and several files are handled one after another. Nothing is
// opened or printed here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenery/given_group.h"

namespace lister {

// What SCNLIST writes for each file.
enum class Output {
  Listing,  // the plain listing
  Check,    // --check: the structural problems and the group preview
  Json,     // --json: one JSON document per file
  Svg,      // --svg: a map of the one file as an SVG picture
};

struct CommandLine {
  Output output = Output::Listing;
  bool help = false;
  bool version = false;
  // --diff: the two files are compared, in the form `output` names
  // (Listing for words).
  bool diff = false;
  // --rectangle, --from, --to, --key-point: the group given as numbers,
  // for --check, --json and --svg, as KELDRIN takes it.
  std::optional<scenery::GivenGroup> given;
  // The file operands as given; none means the name is asked for.
  std::vector<std::string> files;
  // Not empty for a usage error: "unknown option '-x'".
  std::string usageError;
};

// Reads argv[1] to argv[argc - 1] with the reader both programs share.
CommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace lister
