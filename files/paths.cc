/*
 * Splits names by text alone, without asking the file system. rootLength() decides how much of a
 * name can't be split; directoryOf() and lastComponent() cut at the last separator but never
 * inside that root, and besideIn() joins two parts again.
 */
#include "files/paths.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace files {
namespace {

bool isSeparator(char c) {
  return c == '/' || (kWindowsNames && c == '\\');
}

bool isDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Where the component after `from` ends: the next separator or the end.
std::size_t componentEnd(std::string_view name, std::size_t from) {
  while (from < name.size() && !isSeparator(name[from])) ++from;
  return from;
}

std::size_t lastSeparator(std::string_view name) {
  // `at` is one past the byte looked at, so the unsigned count can end at 0 without wrapping.
  for (std::size_t at = name.size(); at > 0; --at)
    if (isSeparator(name[at - 1])) return at - 1;
  return std::string_view::npos;
}

}  // namespace

std::size_t rootLength(std::string_view name) {
  if (!kWindowsNames) return name.starts_with('/') ? 1 : 0;
  std::size_t at = 0;
  // The "\\?\" and "\\.\" prefixes take 4 bytes; with "UNC\" after them, 8, and a share follows.
  if (name.size() >= 4 && isSeparator(name[0]) && isSeparator(name[1]) &&
      (name[2] == '?' || name[2] == '.') && isSeparator(name[3]))
    at = 4;
  if (at == 4 && name.size() >= 8 && std::equal(name.begin() + 4, name.begin() + 7, "UNC") &&
      isSeparator(name[7]))
    at = 8;
  else if (at == 0 && name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1]))
    at = 2;
  // For "\\server\share\dir" the server ends at 8 and the share at 14, so the root is 15 bytes
  // with its separator; min() covers a name that ends at the share.
  if (at == 2 || at == 8) {  // a share: server and share name
    at = componentEnd(name, at);
    if (at < name.size()) at = componentEnd(name, at + 1);
    return std::min(name.size(), at + 1);
  }
  if (name.size() >= at + 2 && isDriveLetter(name[at]) && name[at + 1] == ':')
    at += 2;
  else if (at == 4)  // a device path: its name is the root
    return std::min(name.size(), componentEnd(name, at) + 1);
  // "C:\a" gives 3 but "C:a" gives 2, and "\\?\C:\a" gives 7.
  if (at < name.size() && isSeparator(name[at])) ++at;
  return at;
}

std::string directoryOf(std::string_view name) {
  std::size_t root = rootLength(name);
  std::size_t separator = lastSeparator(name);
  // No separator lies past the root: "/a" gives "/", and "a" gives ".".
  if (separator == std::string_view::npos || separator < root) {
    if (root > 0) return std::string(name.substr(0, root));
    return ".";
  }
  // Drops a run of separators, so "a//b" gives "a"; a name that ends in one, "a/b/", gives "a/b".
  std::size_t end = separator;
  while (end > root && isSeparator(name[end - 1])) --end;
  return std::string(name.substr(0, std::max(end, root)));
}

std::string_view lastComponent(std::string_view name) {
  std::size_t start = rootLength(name);
  std::size_t separator = lastSeparator(name);
  // The last separator may lie inside the root, as in "\\server\share", whose last component is
  // empty.
  if (separator != std::string_view::npos && separator + 1 > start) start = separator + 1;
  return name.substr(start);
}

// `directory` must not be empty, since its last byte is read; directoryOf() never returns an empty
// one.
std::string besideIn(std::string_view directory, std::string_view name) {
  if (directory == ".") return std::string(name);
  std::string path(directory);
  // A drive's own working directory ("C:") takes the name as it is.
  bool drive = kWindowsNames && rootLength(path) == path.size() && path.back() == ':';
  if (!isSeparator(path.back()) && !drive)
    path += kWindowsNames && path.find('\\') != std::string::npos ? '\\' : '/';
  return path.append(name);
}

bool isAbsolute(std::string_view name) {
  if (!kWindowsNames) return name.starts_with('/');
  // A name from the root of the working drive (a "\" first) is whole too.
  if (!name.empty() && isSeparator(name[0])) return true;
  // "C:a" has a root but depends on the drive's working directory, so it isn't absolute.
  return name.size() >= 3 && isDriveLetter(name[0]) && name[1] == ':' && isSeparator(name[2]);
}

bool isDeviceName(std::string_view component) {
  // Cut at the first dot, so "con.tar.gz" is tested as "con".
  std::string_view stem = component.substr(0, component.find('.'));
  // Windows ignores spaces at the end of a device's name too.
  while (stem.ends_with(' ')) stem.remove_suffix(1);
  std::string upper(stem);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(kDevices.begin(), kDevices.end(), upper) != kDevices.end()) return true;
  // The length test keeps out "COM10", the digit range "COM0".
  bool numbered = upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT"));
  return numbered && upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace files
