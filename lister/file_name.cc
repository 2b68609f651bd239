/*
 * Cuts first and looks for the dot afterwards, so "LONGSCENERY1.DAT" becomes "LONGSCENERY1.SC1";
 * the buffer fits exactly that longest result.
 */
#include "lister/file_name.h"

#include <algorithm>

namespace lister {

SceneryFileName::SceneryFileName(std::string_view typed) {
  std::string_view name = typed.substr(0, std::min(typed.size(), kTypedNameMax));
  auto end = std::copy(name.begin(), name.end(), text_.begin());
  if (name.find('.') == std::string_view::npos)
    end = std::copy(kSceneryExtension.begin(), kSceneryExtension.end(), end);
  *end = '\0';
}

}  // namespace lister
