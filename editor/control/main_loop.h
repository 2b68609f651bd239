// The editor's run: the file name, the questions in their fixed order, one
// pass over the scenery file (two for Reorder), the renames, "All done".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "editor/screens/terminal.h"
#include "files/file_system.h"

namespace keldrin {

// A whole run on the terminal, with the program's arguments (without the
// program name). Returns the exit status: 0 after "All done", 1 after
// <ESC> or any failure. Files are named relative to the working directory
// and go through `files`.
int runEditor(Terminal& terminal, files::FileSystem& files,
              const std::vector<std::string>& arguments);

// The longest scenery file name taken from the argument or the prompt.
inline constexpr std::size_t kSceneryNameLength = 12;

}  // namespace keldrin
