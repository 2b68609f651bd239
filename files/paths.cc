#include "files/paths.h"

namespace files {

std::string directoryOf(std::string_view name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  std::size_t end = name.find_last_not_of('/', slash);
  if (end == std::string_view::npos) return "/";
  return std::string(name.substr(0, end + 1));
}

std::string_view lastComponent(std::string_view name) {
  std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string besideIn(std::string_view directory, std::string_view name) {
  if (directory == ".") return std::string(name);
  std::string path(directory);
  if (path.back() != '/') path += '/';
  return path.append(name);
}

}  // namespace files
