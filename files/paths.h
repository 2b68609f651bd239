// Names as paths: the directory a name lies in and its last component.
// On Windows both '\' and '/' separate components, and a name may start
// with a drive ("C:") or a share ("\\server\share\"), which belong to its
// root; elsewhere '/' alone separates.
#pragma once

#include <string>
#include <string_view>

namespace files {

// Whether names follow Windows' rules in this build.
constexpr bool kWindowsNames =
#ifdef _WIN32
    true;
#else
    false;
#endif

// "." for a name without a directory part; the root ("/", "C:\",
// "\\server\share\") for a name in it.
std::string directoryOf(std::string_view name);
// The part after the last separator (on Windows, or after a drive).
std::string_view lastComponent(std::string_view name);
// `name` in `directory`; the name alone when the directory is ".".
std::string besideIn(std::string_view directory, std::string_view name);
// How many bytes at the start of the name are its root: 0 for a relative
// name, 1 for "/"; on Windows also "C:", "C:\", "\\server\share\" and
// their "\\?\" forms.
std::size_t rootLength(std::string_view name);
// Whether the name starts at a root rather than at the working directory.
bool isAbsolute(std::string_view name);
// Whether a component names one of Windows' devices (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9), whatever its case and extension: Windows opens the
// device for such a name in any folder.
bool isDeviceName(std::string_view component);

}  // namespace files
