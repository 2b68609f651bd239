// SIGINT, SIGTERM, SIGHUP and SIGQUIT at every question of a run and in
// the middle of a pass, with KELDRIN on a pseudo-terminal: the run is
// abandoned, the terminal gets back the mode it had and its normal screen,
// the scenery file is untouched and no working file is left, and the
// program dies by the signal, so that the caller sees 128 + n.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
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

// The pass sends its progress to the screen when its sections are done,
// before its files are finished. With the terminal's output stopped (as by
// Ctrl-S) at the last question before the pass, the editor waits in that
// screen write, its files still open, and the signal arrives there.
TEST(Interruption, SignalWhileThePassSendsItsProgressAbandonsTheRun) {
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

// With the screen a pipe that nobody reads and that is full already, the
// editor waits in its first screen write. An interrupting signal ends that
// wait at once: the run is abandoned and the program dies by the signal.
TEST(Interruption, SignalEndsAScreenWriteToAFullPipe) {
  const ByteVector scenery = town();
  for (const auto& signal : kSignals) {
    SCOPED_TRACE(signal.name);
    ScopedTempDir dir;
    writeFile(dir / "TOWN.SC1", scenery);
    int keys[2];
    int screen[2];
    ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(screen, O_CLOEXEC | O_NONBLOCK), 0);
    const std::string filler(4096, '.');
    while (write(screen[1], filler.data(), filler.size()) > 0) {
    }
    ASSERT_EQ(fcntl(screen[1], F_SETFL, 0), 0);
    std::string program = KELDRIN_PATH;
    std::string directory = dir.path().string();
    char town[] = "TOWN";
    char* argv[] = {program.data(), town, nullptr};
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (dup2(keys[0], 0) < 0 || dup2(screen[1], 1) < 0 || dup2(screen[1], 2) < 0 ||
          chdir(directory.c_str()) != 0)
        _exit(126);
      execv(argv[0], argv);
      _exit(127);
    }
    close(keys[0]);
    close(screen[1]);
    int sleeping = 0;
    for (int check = 0; check < 500 && sleeping < 5; ++check) {
      sleeping = processState(child) == 'S' ? sleeping + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(sleeping, 5) << "the editor never waited";
    kill(child, signal.number);
    int status = 0;
    pid_t ended = 0;
    for (int check = 0; check < 500 && ended == 0; ++check) {
      ended = waitpid(child, &status, WNOHANG);
      if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
      ADD_FAILURE() << "the editor still waits in its screen write";
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal.number);
    }
    close(keys[1]);
    close(screen[0]);
    EXPECT_EQ(readFile(dir / "TOWN.SC1"), scenery);
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"TOWN.SC1"});
  }
}

}  // namespace
}  // namespace scenery::testing
