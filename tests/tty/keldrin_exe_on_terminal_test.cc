// KELDRIN.exe, the Windows build, run under wine on a pseudo-terminal:
// wine's console draws the console's cells on the terminal, and the keys
// typed there reach the program as console input records. Each run is
// made with the Linux KELDRIN too, the same keys on a copy of the same
// scenery, and the two must show the same screens and leave the same
// files. The Windows program and wine are given by the environment
// (SCENERY_KELDRIN_EXE, SCENERY_WINE, and a WINEPREFIX ready for use);
// without them the tests are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace keldrin::testing {
namespace {

using scenery::testing::PtySession;
using scenery::testing::readFile;
using scenery::testing::ScopedTempDir;
using scenery::testing::writeFile;

constexpr std::string_view kMenuPrompt = "Select option or press <ESC> to exit";
constexpr std::string_view kMarkersPrompt = "Save Markers (Y/N)?: ";
constexpr std::string_view kCutPrompt = "Name of .CUT file: ";
constexpr std::string_view kSelectionPrompt = "Select Categories/Types to be processed.";

// The status Windows gives a program ended by Ctrl-C, STATUS_CONTROL_C_EXIT
// (0xC000013A), as wine hands it to its parent: its lowest byte.
constexpr int kControlCExitOnLinux = 0x3a;

// What a user does at one prompt: wait for it, then type.
struct Step {
  int row;  // where the prompt is shown, from column 1
  std::string_view prompt;
  std::string_view keys;
};

// One program on the terminal, in a folder of its own holding the demo
// scenery as TOWN.SC1.
struct TerminalRun {
  ScopedTempDir dir;
  PtySession session;
};

class KeldrinExeOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* program = std::getenv("SCENERY_KELDRIN_EXE");
    const char* wine = std::getenv("SCENERY_WINE");
    if (program == nullptr || wine == nullptr || *program == '\0' || *wine == '\0')
      GTEST_SKIP() << "SCENERY_KELDRIN_EXE and SCENERY_WINE name no Windows KELDRIN and wine";
    if (!PtySession().available()) GTEST_SKIP() << "the system offers no pseudo-terminal";
    windowsProgram_ = program;
    wine_ = wine;
  }

  ::testing::AssertionResult startLinux(TerminalRun& run) {
    writeFile(run.dir.path() / "TOWN.SC1", readFile(DEMO_SCENERY_PATH));
    return run.session.start(KELDRIN_PATH, {"TOWN"}, run.dir.path());
  }
  ::testing::AssertionResult startWindows(TerminalRun& run) {
    writeFile(run.dir.path() / "TOWN.SC1", readFile(DEMO_SCENERY_PATH));
    return run.session.start(wine_, {windowsProgram_, "TOWN"}, run.dir.path());
  }

  // Both runs follow the steps; at each prompt the Windows program shows
  // what the Linux one shows.
  static void followBoth(TerminalRun& onLinux, TerminalRun& onWindows,
                         const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.prompt);
      ASSERT_TRUE(onLinux.session.waitForText(step.row, 1, step.prompt));
      ASSERT_TRUE(onWindows.session.waitForText(step.row, 1, step.prompt));
      ASSERT_TRUE(onWindows.session.waitFor(
          "the Linux build's screen",
          [&](const auto& screen) { return screen.text() == onLinux.session.screen().text(); }))
          << "Linux:\n"
          << onLinux.session.describe();
      ASSERT_TRUE(onLinux.session.typeKeys(step.keys));
      ASSERT_TRUE(onWindows.session.typeKeys(step.keys));
    }
  }

  std::string windowsProgram_;
  std::string wine_;
};

TEST_F(KeldrinExeOnTerminal, EditsByKeysLeaveTheFilesOfTheLinuxBuild) {
  static const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> files;
  } kCases[] = {
      // M for Move, Y to keep the markers, <ENTER> to take every category.
      {"Move",
       {{24, kMenuPrompt, "m"}, {24, kMarkersPrompt, "y"}, {22, kSelectionPrompt, "\r"}},
       {"TOWN.BAK", "TOWN.SC1"}},
      // The name typed, taken back with Ctrl-U and corrected with
      // <BACKSPACE>.
      {"Copy to a CUT file named on its line",
       {{24, kMenuPrompt, "c"},
        {24, kCutPrompt, "ABC\x15GX\x7fROUP\r"},
        {24, kMarkersPrompt, "y"},
        {22, kSelectionPrompt, "\r"}},
       {"GROUP.CUT", "TOWN.BAK", "TOWN.SC1"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TerminalRun onLinux;
    TerminalRun onWindows;
    ASSERT_TRUE(startLinux(onLinux));
    ASSERT_TRUE(startWindows(onWindows));
    followBoth(onLinux, onWindows, c.steps);
    EXPECT_EQ(onLinux.session.waitForExit(), 0);
    EXPECT_EQ(onWindows.session.waitForExit(), 0) << onWindows.session.describe();
    EXPECT_EQ(onLinux.dir.fileNames(), c.files);
    EXPECT_EQ(onWindows.dir.fileNames(), c.files);
    for (const std::string& name : c.files) {
      SCOPED_TRACE(name);
      EXPECT_EQ(readFile(onWindows.dir.path() / name), readFile(onLinux.dir.path() / name));
    }
  }
}

TEST_F(KeldrinExeOnTerminal, EscAndCtrlCLeaveTheSceneryAsItWas) {
  static const struct {
    const char* name;
    std::vector<Step> steps;  // the last one types the way out
    int status;
  } kCases[] = {
      {"<ESC> on the menu", {{24, kMenuPrompt, "\x1b"}}, 1},
      {"<ESC> on the selection screen",
       {{24, kMenuPrompt, "m"}, {24, kMarkersPrompt, "y"}, {22, kSelectionPrompt, "\x1b"}},
       1},
      {"Ctrl-C on the selection screen",
       {{24, kMenuPrompt, "m"}, {24, kMarkersPrompt, "n"}, {22, kSelectionPrompt, "\x03"}},
       kControlCExitOnLinux},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TerminalRun onLinux;
    TerminalRun onWindows;
    ASSERT_TRUE(startLinux(onLinux));
    ASSERT_TRUE(startWindows(onWindows));
    followBoth(onLinux, onWindows, c.steps);
    EXPECT_EQ(onWindows.session.waitForExit(), c.status) << onWindows.session.describe();
    EXPECT_EQ(onWindows.dir.fileNames(), std::vector<std::string>{"TOWN.SC1"});
    EXPECT_EQ(readFile(onWindows.dir.path() / "TOWN.SC1"), readFile(DEMO_SCENERY_PATH));
  }
}

}  // namespace
}  // namespace keldrin::testing
