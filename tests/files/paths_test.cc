/*
 * Checks how a name is split into its folder and last component, told absolute from relative,
 * joined again, and compared with device names. The tables and extra checks hold the answers for
 * both ways of reading names, and kWindowsNames picks those that apply to the build. The tests
 * pass text alone and create no files.
 */
#include "files/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace files {
namespace {

// Each name as both systems read it: on Windows '\' separates too, and a
// drive or a share is part of the root.
TEST(Paths, NamesSplitAsTheSystemReadsThem) {
  // The columns differ where the root does. "C:TOWN.SC1" names a drive but no root, so on Windows
  // its folder is "C:" and it is not absolute, while "//TOWN.SC1" is all root there and leaves an
  // empty last component.
  static const struct {
    const char* name;
    const char* directory;
    const char* last;
    bool absolute;
    const char* directoryOnWindows;
    const char* lastOnWindows;
    bool absoluteOnWindows;
  } kCases[] = {
      {"TOWN.SC1", ".", "TOWN.SC1", false, ".", "TOWN.SC1", false},
      {"maps/TOWN.SC1", "maps", "TOWN.SC1", false, "maps", "TOWN.SC1", false},
      {"maps//TOWN.SC1", "maps", "TOWN.SC1", false, "maps", "TOWN.SC1", false},
      {"/TOWN.SC1", "/", "TOWN.SC1", true, "/", "TOWN.SC1", true},
      {"//TOWN.SC1", "/", "TOWN.SC1", true, "//TOWN.SC1", "", true},
      {"maps\\TOWN.SC1", ".", "maps\\TOWN.SC1", false, "maps", "TOWN.SC1", false},
      {"C:\\maps\\TOWN.SC1", ".", "C:\\maps\\TOWN.SC1", false, "C:\\maps", "TOWN.SC1", true},
      {"C:\\TOWN.SC1", ".", "C:\\TOWN.SC1", false, "C:\\", "TOWN.SC1", true},
      {"C:TOWN.SC1", ".", "C:TOWN.SC1", false, "C:", "TOWN.SC1", false},
      {"\\\\server\\share\\TOWN.SC1", ".", "\\\\server\\share\\TOWN.SC1", false,
       "\\\\server\\share\\", "TOWN.SC1", true},
      {"\\\\?\\C:\\maps\\TOWN.SC1", ".", "\\\\?\\C:\\maps\\TOWN.SC1", false, "\\\\?\\C:\\maps",
       "TOWN.SC1", true},
      {"\\\\?\\UNC\\server\\share\\TOWN.SC1", ".", "\\\\?\\UNC\\server\\share\\TOWN.SC1", false,
       "\\\\?\\UNC\\server\\share\\", "TOWN.SC1", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(directoryOf(c.name), kWindowsNames ? c.directoryOnWindows : c.directory);
    EXPECT_EQ(lastComponent(c.name), kWindowsNames ? c.lastOnWindows : c.last);
    EXPECT_EQ(isAbsolute(c.name), kWindowsNames ? c.absoluteOnWindows : c.absolute);
  }
}

// "." adds no prefix, and a folder that already ends in a separator gets no second one.
TEST(Paths, NamesBesideOthersStayInTheirFolder) {
  EXPECT_EQ(besideIn(".", "TOWN.BAK"), "TOWN.BAK");
  EXPECT_EQ(besideIn("maps", "TOWN.BAK"), "maps/TOWN.BAK");
  EXPECT_EQ(besideIn("/", "TOWN.BAK"), "/TOWN.BAK");
  if (!kWindowsNames) return;
  EXPECT_EQ(besideIn("C:\\maps", "TOWN.BAK"), "C:\\maps\\TOWN.BAK");
  EXPECT_EQ(besideIn("C:\\", "TOWN.BAK"), "C:\\TOWN.BAK");
  // A separator here would change the folder: "C:\TOWN.BAK" is in the drive's root, "C:TOWN.BAK"
  // in its current folder.
  EXPECT_EQ(besideIn("C:", "TOWN.BAK"), "C:TOWN.BAK");
  EXPECT_EQ(besideIn("\\\\server\\share\\", "TOWN.BAK"), "\\\\server\\share\\TOWN.BAK");
}

TEST(Paths, DeviceNamesAreKnownInAnyCaseAndExtension) {
  // What follows the first dot does not count: "nul.tar.gz" comes down to "nul", and "NUL .SC1"
  // also loses the space before its dot.
  for (const char* name : {"CON", "con", "NUL.SC1", "Aux.txt", "PRN", "COM1", "com9.bak", "LPT3",
                           "NUL .SC1", "nul.tar.gz"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(isDeviceName(name));
  }
  // Near misses: "LPT" lacks its digit, "COM0" and "COM10" fall outside 1 to 9, and "TOWN.CON" has
  // the device name merely as its extension.
  for (const char* name : {"CONSOLE", "COM0", "COM10", "LPT", "NULL.SC1", "TOWN.CON", "XCON", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(isDeviceName(name));
  }
}

}  // namespace
}  // namespace files
