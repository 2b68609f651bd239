// The scenery file name as the lister takes it from its argument or its
// prompt: the first 12 characters, with ".SC1" added when the name holds no
// '.' anywhere (so "..\TEST" keeps its name, and "TEST.DAT" too).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lister {

inline constexpr std::size_t kTypedNameMax = 12;
inline constexpr std::string_view kSceneryExtension = ".SC1";

class SceneryFileName {
 public:
  explicit SceneryFileName(std::string_view typed);

  const char* c_str() const { return text_.data(); }

 private:
  // The cut name, the extension and the terminating zero.
  std::array<char, kTypedNameMax + kSceneryExtension.size() + 1> text_{};
};

}  // namespace lister
