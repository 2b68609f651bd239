// SIGINT, SIGTERM, SIGHUP and SIGQUIT at every question of a run and in
// the middle of a pass, with KELDRIN on a pseudo-terminal: the run is
// abandoned with status 1, the terminal gets back the mode it had, the
// scenery file is untouched and no working file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/reliability/pty_session.h"
#include "tests/reliability/town.h"
#include "tests/support/temp_dir.h"

namespace scenery::testing {
namespace {

constexpr const char* kMenu = "Select option or press <ESC> to exit";
constexpr const char* kCutName = "Name of .CUT file: ";
constexpr const char* kSaveMarkers = "Save Markers (Y/N)?: ";
constexpr const char* kSelection = "<ENTER> when done.  <ESC> to exit";
constexpr const char* kMapQuestion = "Create MAP file (Y/N)? ";
constexpr const char* kCentreQuestion = "Move Scenery File Center Coordinates(Y/N)?: ";

// A prompt to wait for and the keys then typed.
using Step = std::pair<const char*, const char*>;

static const struct {
  const char* name;
  std::vector<Step> steps;
  const char* interruptedAt;
} kPrompts[] = {
    {"OptionMenu", {}, kMenu},
    {"CutFileName", {{kMenu, "C"}}, kCutName},
    {"SaveMarkers", {{kMenu, "M"}}, kSaveMarkers},
    {"SelectionScreen", {{kMenu, "M"}, {kSaveMarkers, "Y"}}, kSelection},
    {"MapQuestionOfDelete", {{kMenu, "D"}, {kSaveMarkers, "Y"}, {kSelection, "\r"}}, kMapQuestion},
    {"MapQuestionOfCut",
     {{kMenu, "T"}, {kCutName, "GROUP\r"}, {kSaveMarkers, "Y"}, {kSelection, "\r"}},
     kMapQuestion},
    {"MapQuestionOfReorder", {{kMenu, "R"}, {kSaveMarkers, "Y"}, {kSelection, "\r"}}, kMapQuestion},
    {"CentreQuestion", {{kMenu, "A"}, {kSaveMarkers, "Y"}, {kSelection, "\r"}}, kCentreQuestion},
};

static const struct {
  const char* name;
  int number;
} kSignals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};

void expectModeRestored(const PtySession& session) {
  termios before = session.initialMode();
  termios after = session.currentMode();
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
}

void expectAbandoned(PtySession& session, const ScopedTempDir& dir, const ByteVector& scenery) {
  EXPECT_EQ(session.waitForExit(), 1);
  expectModeRestored(session);
  EXPECT_EQ(session.screen().find("All done"), std::string::npos);
  EXPECT_EQ(session.screen().find("Internal error"), std::string::npos);
  EXPECT_EQ(readFile(dir / "TOWN.SC1"), scenery);
  EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"TOWN.SC1"});
}

TEST(Interruption, SignalAtEachQuestionAbandonsTheRun) {
  const ByteVector scenery = town();
  for (const auto& prompt : kPrompts) {
    for (const auto& signal : kSignals) {
      SCOPED_TRACE(std::string(signal.name) + " at " + prompt.name);
      ScopedTempDir dir;
      writeFile(dir / "TOWN.SC1", scenery);
      PtySession session(KELDRIN_PATH, dir.path(), {"TOWN"});
      for (const Step& step : prompt.steps) {
        ASSERT_TRUE(session.waitFor(step.first)) << step.first;
        session.type(step.second);
      }
      ASSERT_TRUE(session.waitFor(prompt.interruptedAt));
      // The prompt is on the screen just before the key read starts.
      ASSERT_TRUE(session.waitUntilBlocked());
      session.signal(signal.number);
      expectAbandoned(session, dir, scenery);
    }
  }
}

// Ctrl-C and Ctrl-\ typed at the keyboard reach the editor as SIGINT and
// SIGQUIT from the terminal itself; the default action of SIGQUIT would end
// the program with a core dump, the terminal raw and TOWN.$$$ on disk.
TEST(Interruption, KeyTypedAtTheSelectionScreenAbandonsTheRun) {
  static const struct {
    const char* name;
    std::vector<Step> steps;
    const char* key;
  } kCases[] = {
      {"Ctrl-C under Copy", {{kMenu, "C"}, {kCutName, "GROUP\r"}, {kSaveMarkers, "Y"}}, "\x03"},
      {"Ctrl-\\ under Move", {{kMenu, "M"}, {kSaveMarkers, "Y"}}, "\x1c"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ByteVector scenery = town();
    ScopedTempDir dir;
    writeFile(dir / "TOWN.SC1", scenery);
    PtySession session(KELDRIN_PATH, dir.path(), {"TOWN"});
    for (const Step& step : c.steps) {
      ASSERT_TRUE(session.waitFor(step.first)) << step.first;
      session.type(step.second);
    }
    ASSERT_TRUE(session.waitFor(kSelection));
    session.type(c.key);
    expectAbandoned(session, dir, scenery);
  }
}

// The screen output of a pass over a large town does not fit in the
// terminal's buffer: once the pass has begun the test stops reading, the
// editor blocks in a screen write in the middle of the pass, and the
// signal arrives there.
TEST(Interruption, SignalInTheMiddleOfAPassAbandonsTheRun) {
  const ByteVector scenery = town(1000);
  ASSERT_LE(scenery.size(), kMaxFileSize);
  for (const auto& signal : kSignals) {
    SCOPED_TRACE(signal.name);
    ScopedTempDir dir;
    writeFile(dir / "TOWN.SC1", scenery);
    PtySession session(KELDRIN_PATH, dir.path(), {"TOWN"});
    ASSERT_TRUE(session.waitFor(kMenu));
    session.type("M");
    ASSERT_TRUE(session.waitFor(kSaveMarkers));
    session.type("Y");
    ASSERT_TRUE(session.waitFor(kSelection));
    session.type("\r");
    ASSERT_TRUE(session.waitFor("Processing "));
    ASSERT_TRUE(session.waitUntilBlocked());
    session.signal(signal.number);
    expectAbandoned(session, dir, scenery);
  }
}

}  // namespace
}  // namespace scenery::testing
