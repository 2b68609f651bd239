// SIGINT, SIGTERM, SIGHUP and SIGQUIT at every question of a run and in
// the middle of a pass, with KELDRIN on a pseudo-terminal: the run is
// abandoned, the terminal gets back the mode it had and its normal screen,
// the scenery file is untouched and no working file is left, and the
// program dies by the signal, so that the caller sees 128 + n.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/reliability/town.h"
#include "tests/support/pty_session.h"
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

void expectAbandoned(PtySession& session, const ScopedTempDir& dir, const ByteVector& scenery,
                     int signalNumber) {
  EXPECT_EQ(session.waitForExit(), 128 + signalNumber);
  EXPECT_TRUE(sameMode(session.initialMode(), session.mode()));
  EXPECT_FALSE(session.screen().onAlternateScreen());
  EXPECT_EQ(session.output().find("All done"), std::string::npos);
  EXPECT_EQ(session.output().find("Internal error"), std::string::npos);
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
      PtySession session;
      ASSERT_TRUE(session.start(KELDRIN_PATH, {"TOWN"}, dir.path()));
      for (const Step& step : prompt.steps) {
        ASSERT_TRUE(session.waitForOutput(step.first));
        session.type(step.second);
      }
      ASSERT_TRUE(session.waitForOutput(prompt.interruptedAt));
      // The prompt is on the screen just before the key read starts.
      ASSERT_TRUE(session.waitUntilBlocked());
      session.signal(signal.number);
      expectAbandoned(session, dir, scenery, signal.number);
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
    int signalNumber;
  } kCases[] = {
      {"Ctrl-C under Copy",
       {{kMenu, "C"}, {kCutName, "GROUP\r"}, {kSaveMarkers, "Y"}},
       "\x03",
       SIGINT},
      {"Ctrl-\\ under Move", {{kMenu, "M"}, {kSaveMarkers, "Y"}}, "\x1c", SIGQUIT},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ByteVector scenery = town();
    ScopedTempDir dir;
    writeFile(dir / "TOWN.SC1", scenery);
    PtySession session;
    ASSERT_TRUE(session.start(KELDRIN_PATH, {"TOWN"}, dir.path()));
    for (const Step& step : c.steps) {
      ASSERT_TRUE(session.waitForOutput(step.first));
      session.type(step.second);
    }
    ASSERT_TRUE(session.waitForOutput(kSelection));
    session.type(c.key);
    expectAbandoned(session, dir, scenery, c.signalNumber);
  }
}

// The pass shows each section's message as it reaches the section. With
// the terminal's output stopped (as by Ctrl-S) at the last question before
// the pass, the editor waits in the screen write of the first section's
// message, in the middle of the pass, and the signal arrives there.
TEST(Interruption, SignalInTheMiddleOfAPassAbandonsTheRun) {
  const ByteVector scenery = town(1000);
  ASSERT_LE(scenery.size(), kMaxFileSize);
  for (const auto& signal : kSignals) {
    SCOPED_TRACE(signal.name);
    ScopedTempDir dir;
    writeFile(dir / "TOWN.SC1", scenery);
    PtySession session;
    ASSERT_TRUE(session.start(KELDRIN_PATH, {"TOWN"}, dir.path()));
    ASSERT_TRUE(session.waitForOutput(kMenu));
    session.type("D");
    ASSERT_TRUE(session.waitForOutput(kSaveMarkers));
    session.type("Y");
    ASSERT_TRUE(session.waitForOutput(kSelection));
    session.type("\r");
    ASSERT_TRUE(session.waitForOutput(kMapQuestion));
    session.stopOutput();
    session.type("N");
    ASSERT_TRUE(session.waitUntilBlockedWriting());
    session.signal(signal.number);
    session.resumeOutput();
    expectAbandoned(session, dir, scenery, signal.number);
  }
}

}  // namespace
}  // namespace scenery::testing
