#include "lister/file_name.h"

#include <gtest/gtest.h>

namespace lister {
namespace {

TEST(SceneryFileName, CutsToTwelveAndAddsTheExtensionWithoutADot) {
  static const struct {
    const char* typed;
    const char* opened;
  } kCases[] = {
      {"TEST", "TEST.SC1"},
      {"TEST.DAT", "TEST.DAT"},
      {"..\\TEST", "..\\TEST"},
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL.SC1"},
      {"ABCDEFGHIJKLM", "ABCDEFGHIJKL.SC1"},
      // The dot past the twelfth character is cut off with the rest.
      {"ABCDEFGHIJKL.SC1", "ABCDEFGHIJKL.SC1"},
      {"ABCDEFGHIJK.SC1", "ABCDEFGHIJK."},
      {"town.", "town."},
      {"", ".SC1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    EXPECT_STREQ(SceneryFileName(c.typed).c_str(), c.opened);
  }
}

}  // namespace
}  // namespace lister
