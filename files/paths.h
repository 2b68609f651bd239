// Names as paths: the directory a name lies in and its last component.
#pragma once

#include <string>
#include <string_view>

namespace files {

// "." for a name without a directory part; "/" for a name in the root.
std::string directoryOf(std::string_view name);
// The part after the last '/'.
std::string_view lastComponent(std::string_view name);
// `name` in `directory`; the name alone when the directory is ".".
std::string besideIn(std::string_view directory, std::string_view name);

}  // namespace files
