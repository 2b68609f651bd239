/*
 * Checks how typed names become file names. A scenery name gets .SC1 when its last path part has
 * no dot, while a CUT name gets .CUT unless it already ends so in upper or lower case. The last
 * test covers the check for control characters in a typed name.
 */
#include "scenery/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace scenery {
namespace {

// The dot in dir.d must not count as an extension, nor the one in "./". A trailing dot does count,
// so "TOWN." stays as it is, and baseName cuts from the last dot on.
TEST(FileNames, SceneryNamesAreTakenWhole) {
  static const struct {
    const char* given;
    const char* scenery;
    const char* base;
  } kCases[] = {
      {"TOWN", "TOWN.SC1", "TOWN"},
      {"TOWN.DAT", "TOWN.DAT", "TOWN"},
      {"town.sc1", "town.sc1", "town"},
      {"NORTHFIELD_AB", "NORTHFIELD_AB.SC1", "NORTHFIELD_AB"},
      {"examples/DEMO.SC1", "examples/DEMO.SC1", "examples/DEMO"},
      {"./DEMO", "./DEMO.SC1", "./DEMO"},
      {"dir.d/TOWN", "dir.d/TOWN.SC1", "dir.d/TOWN"},
      {"../maps/TOWN.OLD.SC1", "../maps/TOWN.OLD.SC1", "../maps/TOWN.OLD"},
      {"TOWN.", "TOWN.", "TOWN"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(sceneryFileName(c.given), c.scenery);
    EXPECT_EQ(baseName(sceneryFileName(c.given)), c.base);
  }
  // A backslash or a drive ends the directory part on Windows alone; on
  // other systems it is a character of the name.
  static const struct {
    // Without the backslash as separator, the dot in "dir.d\\TOWN" belongs to the name, which then
    // already has an extension and gets no .SC1.
    const char* given;
    const char* onWindows;
    const char* elsewhere;
  } kSeparatorCases[] = {
      {"dir.d\\TOWN", "dir.d\\TOWN.SC1", "dir.d\\TOWN"},
      {"C:\\maps.old\\TOWN", "C:\\maps.old\\TOWN.SC1", "C:\\maps.old\\TOWN"},
      {"D:TOWN", "D:TOWN.SC1", "D:TOWN.SC1"},
      {"\\\\server\\maps.d\\TOWN.SC1", "\\\\server\\maps.d\\TOWN.SC1",
       "\\\\server\\maps.d\\TOWN.SC1"},
  };
#ifdef _WIN32
  constexpr bool kWindows = true;
#else
  constexpr bool kWindows = false;
#endif
  for (const auto& c : kSeparatorCases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(sceneryFileName(c.given), kWindows ? c.onWindows : c.elsewhere);
  }
  // Long names are not shortened.
  std::string longName(300, 'L');
  EXPECT_EQ(sceneryFileName(longName), longName + ".SC1");
}

TEST(FileNames, CutNamesGetTheirExtensionOnce) {
  // Another extension is kept and added to, not replaced: GROUP.CU becomes GROUP.CU.CUT.
  static const struct {
    const char* typed;
    const char* cut;
  } kCases[] = {
      {"GROUP", "GROUP.CUT"},           {"GROUP.CUT", "GROUP.CUT"},
      {"group.cut", "group.cut"},       {"Group.Cut", "Group.Cut"},
      {"GROUP.CU", "GROUP.CU.CUT"},     {"LONG_GROUP_NAME", "LONG_GROUP_NAME.CUT"},
      {"cuts/GROUP", "cuts/GROUP.CUT"}, {"CUT", "CUT.CUT"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(cutFileName(c.typed), c.cut);
  }
}

TEST(FileNames, ControlCharactersAreFound) {
  EXPECT_FALSE(holdsControlCharacter("GROUP-1.CUT"));
  // Bytes from 0x80 up are negative where char is signed, so a plain test for less than 0x20 would
  // wrongly refuse this UTF-8 name.
  EXPECT_FALSE(holdsControlCharacter("gr\xC3\xBCn"));
  for (const char* typed : {"GR\x1bOUP", "GROUP\t", "\x7f", "A\nB"}) {
    SCOPED_TRACE(typed);
    EXPECT_TRUE(holdsControlCharacter(typed));
  }
}

}  // namespace
}  // namespace scenery
