// The names of a run's files, from the scenery file name as given on the
// command line or typed: taken whole, whatever their length, a directory
// part included. Only the last component of a path decides whether a name
// has an extension, so neither "./DEMO" nor "dir.d/TOWN" has one (on
// Windows, nor "dir.d\TOWN" nor "D:TOWN").
#pragma once

#include <string>
#include <string_view>

namespace scenery {

// The suffixes of a run's files.
inline constexpr std::string_view kSceneryExtension = ".SC1";
inline constexpr std::string_view kBackupExtension = ".BAK";  // the file as it was
inline constexpr std::string_view kCutExtension = ".CUT";
inline constexpr std::string_view kMapExtension = ".MAP";  // the record numbers' report

// The name given, with ".SC1" appended when its last component has no '.'.
std::string sceneryFileName(std::string_view given);
// The scenery file name up to the last '.' of its last component; the
// whole name when that has none.
std::string baseName(std::string_view sceneryName);
// The base name with ".BAK": where an edit keeps the file as it was.
std::string backupFileName(std::string_view sceneryName);
// The base name with ".MAP".
std::string mapFileName(std::string_view sceneryName);
// The CUT file name typed, with ".CUT" appended unless it already ends in
// ".CUT" in any case.
std::string cutFileName(std::string_view typed);
// Whether a typed name holds a control character (below 0x20, or 0x7F),
// which no file name typed on purpose does.
bool holdsControlCharacter(std::string_view typed);

}  // namespace scenery
