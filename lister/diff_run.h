// SCNLIST --diff OLD NEW: reads both files whole, names what keeps them
// from being compared, and writes what changed from OLD to NEW in the
// form asked for: in words, as one JSON document, or as the map of NEW.
#pragma once

#include <cstdio>
#include <string_view>

#include "command_line/exit_status.h"
#include "lister/options.h"

namespace lister {

// The exit statuses of a diff, as diff and cmp have them.
inline constexpr int kDiffSame = command_line::kExitSame;
inline constexpr int kDiffDiffer = command_line::kExitDiffer;
inline constexpr int kDiffTrouble = command_line::kExitTrouble;

// "-" names standard input, for one of the two files.
inline constexpr std::string_view kStandardInputName = "-";

// Compares the files named as typed (".SC1" added as for the listing);
// `form` is Output::Listing for words, Json or Svg. Writes to `out` are
// left for the caller to check; messages go to `err`.
int runDiff(Output form, std::string_view oldName, std::string_view newName, std::FILE* out,
            std::FILE* err);

}  // namespace lister
