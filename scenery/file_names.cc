/*
 * Derives a run's file names by finding where the last component's extension starts, then cutting
 * or appending there. The backup and map names both build on baseName; cutFileName compares the
 * ending itself, so another extension is kept and added to.
 */
#include "scenery/file_names.h"

#include <algorithm>
#include <cctype>

namespace scenery {
namespace {

// What ends a directory part: on Windows a backslash too, and the ':' of a drive.
#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\:";
#else
constexpr std::string_view kSeparators = "/";
#endif

// Where the last component's extension starts, or npos: the last dot,
// looked for back to the last separator.
std::size_t extensionAt(std::string_view name) {
  // The index runs one past the character looked at, so it can stop at 0 without wrapping. In
  // "dir.d/TOWN" the '/' is met before the dot, which gives npos.
  for (std::size_t at = name.size(); at > 0; --at) {
    char c = name[at - 1];
    if (c == '.') return at - 1;
    if (kSeparators.find(c) != std::string_view::npos) break;
  }
  return std::string_view::npos;
}

}  // namespace

std::string sceneryFileName(std::string_view given) {
  std::string name(given);
  if (extensionAt(given) == std::string_view::npos) name += kSceneryExtension;
  return name;
}

std::string baseName(std::string_view sceneryName) {
  // With npos, substr takes the whole name.
  return std::string(sceneryName.substr(0, extensionAt(sceneryName)));
}

std::string backupFileName(std::string_view sceneryName) {
  return baseName(sceneryName).append(kBackupExtension);
}

std::string mapFileName(std::string_view sceneryName) {
  return baseName(sceneryName).append(kMapExtension);
}

std::string cutFileName(std::string_view typed) {
  std::string name(typed);
  // The size is tested first, so that the iterator below cannot point before the start of a short
  // name.
  bool hasExtension = typed.size() >= kCutExtension.size() &&
                      std::equal(kCutExtension.begin(), kCutExtension.end(),
                                 typed.end() - kCutExtension.size(), [](char a, char b) {
                                   return std::toupper(static_cast<unsigned char>(a)) ==
                                          std::toupper(static_cast<unsigned char>(b));
                                 });
  if (!hasExtension) name += kCutExtension;
  return name;
}

bool holdsControlCharacter(std::string_view typed) {
  return std::any_of(typed.begin(), typed.end(), [](char c) {
    // Where char is signed, bytes of 0x80 and up would be negative and pass for control
    // characters.
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace scenery
