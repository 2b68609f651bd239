// KELDRIN run by a user at a terminal: the real program on a pseudo-terminal
// of 80 by 25, keys typed as a user types them, and checked by what the
// screen shows, what is left on disk and the terminal's mode at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "builders/scenery_builder.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace keldrin::testing {
namespace {

using scenery::kNavaidNdb;
using scenery::Location;
using scenery::RawCoordinate;
using scenery::SectionKind;
using scenery::testing::ByteVector;
using scenery::testing::navaid;
using scenery::testing::object;
using scenery::testing::plainRecord;
using scenery::testing::PtySession;
using scenery::testing::readFile;
using scenery::testing::readText;
using scenery::testing::sameMode;
using scenery::testing::SceneryBuilder;
using scenery::testing::ScopedTempDir;
using scenery::testing::writeFile;

using scenery::testing::at;
using scenery::testing::kUnit;

// The menu of TOWN.SC1, waiting for the option key at (18, 20).
constexpr std::string_view kMenuScreen = R"(                               KELDRIN - Rev. 1.9
                        Scenery group editor for .SC1 files
                             Free to use, copy and change
--------------------------------------------------------------------------------
     Source File: TOWN.SC1
--------------------------------------------------------------------------------



    <M>ove Object Group   - Move a group of objects within a .SC1 file
    Move <A>ll Objects    - Move all objects within the .SC1 file
    <D>elete Object Group - Delete a group of objects from a .SC1 file
    <C>opy Object Group   - Copy a group from a .SC1 file to a .CUT file
    Cu<T> Object Group    - Cut a group from a .SC1 file to a .CUT file
    <P>aste Object Group  - Paste a .CUT file into a .SC1 file
    <R>eorder Object Group- Move selected group of objects to top of list

    Choose Option:




--------------------------------------------------------------------------------
Select option or press <ESC> to exit
)";

// The selection screen of a Move of TOWN.SC1, everything selected, waiting
// for a key at (22, 75).
constexpr std::string_view kSelectionScreen = R"(                               KELDRIN - Rev. 1.9
                        Scenery group editor for .SC1 files
                             Free to use, copy and change
--------------------------------------------------------------------------------
     Source File: TOWN.SC1                        Cut File:
--------------------------------------------------------------------------------
   CATEGORIES     |                   OBJECT TYPES
------------------+-------------------------------------------------------------
    +1-Roads      |    +A-Rect. Bldg. Flat     |    +M-Multiside Bldg. Flat
    +2-Rivers     |    +B-Rect. Bldg. Peaked   |    +N-Multiside Bldg. Peaked
    +3-Objects    |    +C-'L' Bldg. Flat       |    +O-Control Tower
    +4-Mountains  |    +D-'L' Bldg. Peaked     |    +P-Radio Tower
    +5-Lines      |    +E-Rev. 'L' Bldg. Flat  |    +Q-Windsock
    +6-Polygons   |    +F-Rev. 'L' Bldg. Peaked|    +R-Bridge
    +7-Runways    |    +G-'T' Bldg. Flat       |    +S-Suspension Bridge
    +8-Navaids    |    +H-'T' Bldg. Peaked     |    +T-Coniferous Tree
    +9-Tim. Gates |    +I-'U' Bldg. Flat       |    +U-Deciduous Tree
                  |    +J-'U' Bldg. Peaked     |    +V-Automobile
__________________|    +K-'H' Bldg. Flat       |    +W-Fuel Box
                       +L-'H' Bldg. Peaked     |    +X-Thermal Generator
--------------------------------------------------------------------------------
Select Categories/Types to be processed.  <ENTER> when done.  <ESC> to exit
--------------------------------------------------------------------------------
)";

// Where a row of a screen text starts.
std::size_t rowStart(const std::string& screen, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) start = screen.find('\n', start) + 1;
  return start;
}

// The screen with one row replaced.
std::string withRow(std::string_view screen, int row, std::string_view text) {
  std::string changed(screen);
  std::size_t start = rowStart(changed, row);
  changed.replace(start, changed.find('\n', start) - start, text);
  return changed;
}

struct Cell {
  int row;
  int column;
};

// The screen with `mark` in each of the cells.
std::string withMarks(std::string_view screen, const std::vector<Cell>& cells, char mark) {
  std::string changed(screen);
  for (const Cell& cell : cells)
    changed[rowStart(changed, cell.row) + static_cast<std::size_t>(cell.column - 1)] = mark;
  return changed;
}

// The marks of the 24 object types, A to L and M to X.
std::vector<Cell> typeMarks() {
  std::vector<Cell> marks;
  for (int row = 9; row <= 20; ++row) {
    marks.push_back({row, 24});
    marks.push_back({row, 53});
  }
  return marks;
}

// What the user's terminal showed before KELDRIN started.
constexpr std::string_view kUserScreen = "$ ls\nTOWN.SC1\n$ KELDRIN\n";

constexpr std::string_view kMenuPrompt = "Select option or press <ESC> to exit";
constexpr std::string_view kMarkersPrompt = "Save Markers (Y/N)?: ";
constexpr std::string_view kCutPrompt = "Name of .CUT file: ";
constexpr std::string_view kSelectionPrompt = "Select Categories/Types to be processed.";
constexpr std::string_view kMapPrompt = "Create MAP file (Y/N)? ";
constexpr std::string_view kCentrePrompt = "Move Scenery File Center Coordinates(Y/N)?: ";

// TOWN: a group in the rectangle of the radio towers at (100, 100) and
// (200, 200): an NDB, a road and a building, with a windsock among them
// and one 1000 units further on. A second road and a second building lie
// outside.
ByteVector town(Location ndb = at(110, 110), Location road = at(120, 120),
                Location building = at(120, 130)) {
  return SceneryBuilder()
      .description("TOWN")
      .add(SectionKind::Navaids, navaid(kNavaidNdb, ndb))
      .add(SectionKind::Roads,
           {plainRecord(SectionKind::Roads, road), plainRecord(SectionKind::Roads, at(400, 400))})
      .add(SectionKind::Objects,
           {object(0x20, at(100, 100)), object(0x22, at(150, 150)), object(4, building),
            object(6, at(300, 300)), object(0x21, at(200, 200)), object(0x23, at(1150, 1150))})
      .build();
}

// VILLAGE: a windsock where a group is to go, a road and a tree.
ByteVector village() {
  return SceneryBuilder()
      .description("VILLAGE")
      .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(3000, 3000)))
      .add(SectionKind::Objects, {object(0x22, at(2150, 2150)), object(40, at(2300, 2300))})
      .build();
}

// What a user does at one prompt: wait for it, then type.
struct Step {
  int row;  // where the prompt is shown, from column 1
  std::string_view prompt;
  std::string_view keys;
};

class KeldrinOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PtySession().available()) GTEST_SKIP() << "the system offers no pseudo-terminal";
  }

  void put(const std::string& name, const ByteVector& bytes) { writeFile(dir_ / name, bytes); }
  ByteVector get(const std::string& name) const { return readFile(dir_ / name); }
  std::vector<std::string> files() const { return dir_.fileNames(); }

  // Starts KELDRIN below what the user's shell showed.
  ::testing::AssertionResult start(PtySession& session, const std::vector<std::string>& arguments) {
    session.showBeforeStart(kUserScreen);
    return session.start(KELDRIN_PATH, arguments, dir_.path());
  }

  static ::testing::AssertionResult follow(PtySession& session, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      ::testing::AssertionResult shown = session.waitForText(step.row, 1, step.prompt);
      if (!shown) return shown;
      ::testing::AssertionResult typed = session.typeKeys(step.keys);
      if (!typed) return typed;
    }
    return ::testing::AssertionSuccess();
  }

  // The run ended with "All done" and status 0, the terminal as it was,
  // and below the user's screen what was done: `account` whole, or its
  // first and last lines.
  static void expectAllDone(PtySession& session, std::string_view account,
                            std::string_view lastLine = {}) {
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(session.screen().alternate().row(24), "All done");
    EXPECT_EQ(session.screen().alternate().cursorRow(), 25);
    EXPECT_EQ(session.screen().alternate().cursorColumn(), 1);
    if (lastLine.empty()) return expectScreenGivenBack(session, account);
    std::string text = session.screen().text();
    std::string start = std::string(kUserScreen) + std::string(account) + "\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    EXPECT_TRUE(text.ends_with("\n" + std::string(lastLine) + "\n")) << text;
  }

  // The editor has left its alternate screen, once: the user's screen is
  // as it was, with the message line's last text below; the terminal's
  // mode is as it was.
  static void expectScreenGivenBack(const PtySession& session, std::string_view lastWords) {
    EXPECT_EQ(session.screen().screenSwitches(), "+-");
    EXPECT_EQ(session.screen().text(), std::string(kUserScreen) + std::string(lastWords));
    termios after = session.mode();
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_TRUE(sameMode(session.initialMode(), after));
    EXPECT_EQ(session.screen().unexpected(), "");
  }

  ScopedTempDir dir_;
};

TEST_F(KeldrinOnTerminal, MoveShowsTheMenuTheSelectionAndTheCounts) {
  put("TOWN.SC1", town());
  PtySession session;
  ASSERT_TRUE(start(session, {"TOWN"}));
  ASSERT_TRUE(session.waitForScreen(kMenuScreen, 18, 20));

  // A key that is no option is echoed where the option goes, and the menu
  // waits on; the option's echo replaces it.
  ASSERT_TRUE(session.typeKeys("x"));
  ASSERT_TRUE(session.waitForText(18, 20, "x"));
  ASSERT_TRUE(session.typeKeys("m"));
  ASSERT_TRUE(session.waitForText(24, 1, kMarkersPrompt));
  ASSERT_TRUE(session.waitForCursor(24, 22));
  EXPECT_EQ(session.screen().row(18), "    Choose Option: m");

  ASSERT_TRUE(session.typeKeys("Y"));
  ASSERT_TRUE(session.waitForScreen(kSelectionScreen, 22, 75));

  // 3 takes Objects and every type away, Q brings back Q and Objects, 3
  // once more takes them away and a last 3 selects everything again.
  std::vector<Cell> objects = typeMarks();
  objects.push_back({11, 5});
  const std::string noObjects = withMarks(kSelectionScreen, objects, ' ');
  const std::string onlyQ = withMarks(noObjects, {{11, 5}, {13, 53}}, '+');
  for (const auto& [key, screen] : std::vector<std::pair<std::string_view, std::string>>{
           {"3", noObjects},
           {"q", onlyQ},
           {"3", noObjects},
           {"3", std::string(kSelectionScreen)}}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(session.typeKeys(key));
    ASSERT_TRUE(session.waitForScreen(screen, 22, 75));
  }

  ASSERT_TRUE(session.typeKeys("\r"));
  expectAllDone(session,
                "TOWN.SC1 changed by Move:\n"
                "  Navaids: 1 moved\n"
                "  Polygons: unchanged\n"
                "  Rivers: unchanged\n"
                "  Roads: 1 kept, 1 moved\n"
                "  Lines: unchanged\n"
                "  Runways: unchanged\n"
                "  Mountains: unchanged\n"
                "  Timing Gates: unchanged\n"
                "  Objects: 5 kept, 1 moved\n"
                "Files written: TOWN.SC1, backup TOWN.BAK\n");

  // Every record read is counted beside its section and, in Objects, its
  // type: markers too; an empty section shows no count.
  static const struct {
    const char* name;
    int row;
    int column;
    const char* shown;
  } kCounts[] = {
      {"Roads", 9, 1, "  2 +1-Roads"},
      {"Rivers, empty", 10, 1, "    +2-Rivers"},
      {"Objects", 11, 1, "  6 +3-Objects"},
      {"Navaids", 16, 1, "  1 +8-Navaids"},
      {"type A, none", 9, 20, "    +A-"},
      {"type B", 10, 20, "  1 +B-"},
      {"type C", 11, 20, "  1 +C-"},
      {"type P, radio towers", 12, 49, "  2 +P-"},
      {"type Q, windsocks", 13, 49, "  2 +Q-"},
  };
  for (const auto& c : kCounts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(session.screen().alternate().cells(c.row, c.column, std::string_view(c.shown).size()),
              c.shown);
  }

  EXPECT_EQ(get("TOWN.SC1"), town(at(1110, 1110), at(1120, 1120), at(1120, 1130)));
  EXPECT_EQ(get("TOWN.BAK"), town());
  EXPECT_EQ(files(), (std::vector<std::string>{"TOWN.BAK", "TOWN.SC1"}));
}

TEST_F(KeldrinOnTerminal, DeleteAsksTheNameAndWritesTheMapFile) {
  put("TOWN.SC1", town());
  PtySession session;
  ASSERT_TRUE(start(session, {}));

  // The name is typed as a line, echoed right behind the prompt.
  ASSERT_TRUE(session.waitForText(24, 1, "Enter Scenery file name (.SC1 is assumed):"));
  ASSERT_TRUE(session.waitForCursor(24, 43));
  ASSERT_TRUE(session.typeKeys("TOWN"));
  ASSERT_TRUE(session.waitForText(24, 43, "TOWN"));
  session.type("\r");
  ASSERT_TRUE(follow(session, {{24, kMenuPrompt, "d"}, {24, kMarkersPrompt, "n"}}));
  EXPECT_EQ(session.screen().row(18), "    Choose Option: d");

  // Under Delete the SEE Objects line and its mark are shown, and 0
  // toggles the mark.
  std::string selection = withRow(
      kSelectionScreen, 18, "    +0-SEE Objects|    +J-'U' Bldg. Peaked     |    +V-Automobile");
  ASSERT_TRUE(session.waitForScreen(selection, 22, 75));
  ASSERT_TRUE(session.typeKeys("0"));
  ASSERT_TRUE(session.waitForScreen(withMarks(selection, {{18, 5}}, ' '), 22, 75));
  ASSERT_TRUE(session.typeKeys("0"));
  ASSERT_TRUE(session.waitForScreen(selection, 22, 75));

  ASSERT_TRUE(session.typeKeys("\r"));
  ASSERT_TRUE(session.waitForText(24, 1, "Create MAP file (Y/N)? "));
  ASSERT_TRUE(session.waitForCursor(24, 24));
  ASSERT_TRUE(session.typeKeys("y"));
  expectAllDone(session, "TOWN.SC1 changed by Delete:",
                "Files written: TOWN.SC1, backup TOWN.BAK, MAP file TOWN.MAP");

  // The group is gone with the windsock among it; the radio towers, the
  // markers, are left out; the farther windsock is an ordinary object.
  EXPECT_EQ(get("TOWN.SC1"),
            SceneryBuilder()
                .description("TOWN")
                .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(400, 400)))
                .add(SectionKind::Objects, {object(6, at(300, 300)), object(0x23, at(1150, 1150))})
                .build());
  EXPECT_EQ(files(), (std::vector<std::string>{"TOWN.BAK", "TOWN.MAP", "TOWN.SC1"}));
  std::string head = "Orig.       New\n----------------\n";
  EXPECT_EQ(readText(dir_ / "TOWN.MAP"),
            "KELDRIN MAP file for TOWN.SC1\n"
            "\n[1] Navaids\n" +
                head + "[  1] ---> [DELETED]\n" + "\n[2] Polygons\n" + head + "\n[3] Rivers\n" +
                head + "\n[4] Roads\n" + head + "[  1] ---> [DELETED]\n[  2] ---> [  1]\n" +
                "\n[5] Lines\n" + head + "\n[6] Runways\n" + head + "\n[7] Mountains\n" + head +
                "\n[8] Timing Gates\n" + head + "\n[9] Objects\n" + head +
                "[  1] ---> [DELETED]\n[  2] ---> [DELETED]\n[  3] ---> [  1]\n[  4] ---> [  2]\n");
}

TEST_F(KeldrinOnTerminal, CopyToACutFileAndPasteItElsewhere) {
  put("TOWN.SC1", town());
  put("VILLAGE.SC1", village());
  {
    PtySession copy;
    ASSERT_TRUE(start(copy, {"TOWN"}));
    ASSERT_TRUE(follow(copy, {{24, kMenuPrompt, "c"}}));
    ASSERT_TRUE(copy.waitForText(24, 1, kCutPrompt));
    ASSERT_TRUE(copy.waitForCursor(24, 20));
    ASSERT_TRUE(copy.typeKeys("GROUP"));
    ASSERT_TRUE(copy.waitForText(24, 20, "GROUP"));
    copy.type("\r");
    ASSERT_TRUE(copy.waitForText(24, 1, kMarkersPrompt));
    EXPECT_EQ(copy.screen().row(5),
              "     Source File: TOWN.SC1                        Cut File: GROUP.CUT");
    EXPECT_EQ(copy.screen().row(18), "    Choose Option: c");
    ASSERT_TRUE(copy.typeKeys("Y"));
    ASSERT_TRUE(copy.waitForScreen(
        withRow(kSelectionScreen, 5,
                "     Source File: TOWN.SC1                        Cut File: GROUP.CUT"),
        22, 75));
    ASSERT_TRUE(copy.typeKeys("\r"));
    expectAllDone(copy, "TOWN.SC1 changed by Copy:",
                  "Files written: TOWN.SC1, backup TOWN.BAK, CUT file GROUP.CUT");
  }
  EXPECT_EQ(get("TOWN.SC1"), town());
  EXPECT_EQ(files(),
            (std::vector<std::string>{"GROUP.CUT", "TOWN.BAK", "TOWN.SC1", "VILLAGE.SC1"}));

  PtySession paste;
  ASSERT_TRUE(start(paste, {"VILLAGE"}));
  ASSERT_TRUE(follow(paste, {{24, kMenuPrompt, "p"}, {24, kCutPrompt, "GROUP\r"}}));
  ASSERT_TRUE(paste.waitForText(24, 1, kMarkersPrompt));
  EXPECT_EQ(paste.screen().row(5),
            "     Source File: VILLAGE.SC1                     Cut File: GROUP.CUT");
  ASSERT_TRUE(follow(paste, {{24, kMarkersPrompt, "y"},
                             {22, kSelectionPrompt, "\r"},
                             {24, "Create MAP file (Y/N)? ", "n"}}));
  expectAllDone(paste,
                "VILLAGE.SC1 changed by Paste:", "Files written: VILLAGE.SC1, backup VILLAGE.BAK");

  // The copied group lands with the later windsock of TOWN on VILLAGE's
  // windsock, 1000 units further on, at the top of each section; the
  // earlier windsock of TOWN came along as an ordinary object.
  EXPECT_EQ(
      get("VILLAGE.SC1"),
      SceneryBuilder()
          .description("VILLAGE")
          .add(SectionKind::Navaids, navaid(kNavaidNdb, at(1110, 1110)))
          .add(SectionKind::Roads, {plainRecord(SectionKind::Roads, at(1120, 1120)),
                                    plainRecord(SectionKind::Roads, at(3000, 3000))})
          .add(SectionKind::Objects, {object(0x22, at(1150, 1150)), object(4, at(1120, 1130)),
                                      object(0x22, at(2150, 2150)), object(40, at(2300, 2300))})
          .build());
  EXPECT_EQ(get("VILLAGE.BAK"), village());
  EXPECT_EQ(files(), (std::vector<std::string>{"GROUP.CUT", "TOWN.BAK", "TOWN.SC1", "VILLAGE.BAK",
                                               "VILLAGE.SC1"}));
}

// Every way out of a run before "All done" leaves the scenery file as it
// was and gives the user's screen back; <ESC> does so at every prompt.
constexpr const char* kAbandoned = "Abandoned; nothing written\n";

TEST_F(KeldrinOnTerminal, WaysOutGiveTheScreenBackAndLeaveTheFileAsItWas) {
  static const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<Step> steps;  // the last one types the way out
    int status;
    const char* lastWords;  // printed on the user's screen
  } kCases[] = {
      {"<ESC> at the scenery file name",
       {},
       {{24, "Enter Scenery file name (.SC1 is assumed):", "TO\x1b"}},
       1,
       "KELDRIN: No scenery file name given\n"},
      {"<ESC> on the menu", {"TOWN"}, {{24, kMenuPrompt, "\x1b"}}, 1, kAbandoned},
      {"<ESC> at the CUT file name",
       {"TOWN"},
       {{24, kMenuPrompt, "c"}, {24, kCutPrompt, "GR\x1b"}},
       1,
       kAbandoned},
      {"<ESC> at Save Markers",
       {"TOWN"},
       {{24, kMenuPrompt, "m"}, {24, kMarkersPrompt, "\x1b"}},
       1,
       kAbandoned},
      {"<ESC> at the MAP question",
       {"TOWN"},
       {{24, kMenuPrompt, "d"},
        {24, kMarkersPrompt, "y"},
        {22, kSelectionPrompt, "\r"},
        {24, kMapPrompt, "\x1b"}},
       1,
       kAbandoned},
      {"<ESC> at the centre question",
       {"TOWN"},
       {{24, kMenuPrompt, "a"},
        {24, kMarkersPrompt, "y"},
        {22, kSelectionPrompt, "\r"},
        {24, kCentrePrompt, "\x1b"}},
       1,
       kAbandoned},
      {"<ESC> on the selection screen of a Copy",
       {"TOWN"},
       {{24, kMenuPrompt, "C"},
        {24, kCutPrompt, "GROUP\r"},
        {24, kMarkersPrompt, "y"},
        {22, kSelectionPrompt, "\x1b"}},
       1,
       kAbandoned},
      {"Ctrl-C on the selection screen",
       {"TOWN"},
       {{24, kMenuPrompt, "M"}, {24, kMarkersPrompt, "n"}, {22, kSelectionPrompt, "\x03"}},
       128 + SIGINT,
       ""},
      {"a scenery file that is not there",
       {"NOWHERE"},
       {},
       1,
       "KELDRIN: Unable to open source file NOWHERE.SC1 : No such file or directory\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : files()) std::filesystem::remove(dir_ / name);
    put("TOWN.SC1", town());
    PtySession session;
    ASSERT_TRUE(start(session, c.arguments));
    ASSERT_TRUE(follow(session, c.steps));
    EXPECT_EQ(session.waitForExit(), c.status);
    if (c.lastWords == kAbandoned || *c.lastWords == '\0') {
      EXPECT_EQ(session.screen().alternate().text(), "");
    }
    expectScreenGivenBack(session, c.lastWords);
    EXPECT_EQ(files(), std::vector<std::string>{"TOWN.SC1"});
    EXPECT_EQ(get("TOWN.SC1"), town());
  }
}

// Ctrl-Z gives the user's terminal back as it was and stops the editor;
// continued, it takes the terminal again and draws its whole screen. Keys
// typed while it was stopped are no answer.
TEST_F(KeldrinOnTerminal, SuspendAndResumeRedrawWithoutStrayAnswers) {
  static const struct {
    const char* name;
    std::vector<Step> steps;     // the last one shows the prompt where Ctrl-Z is typed
    std::string_view strayKeys;  // typed while stopped
    std::vector<Step> after;     // to the run's end, once continued
    int status;
    std::vector<std::string> files;
  } kCases[] = {
      {"at the menu", {}, "d\r", {{24, kMenuPrompt, "\x1b"}}, 1, {"TOWN.SC1"}},
      {"at a Y/N question",
       {{24, kMenuPrompt, "d"}, {24, kMarkersPrompt, "n"}, {22, kSelectionPrompt, "\r"}},
       "y",
       {{24, kMapPrompt, "n"}},
       0,
       {"TOWN.BAK", "TOWN.SC1"}},
      {"at the selection screen",
       {{24, kMenuPrompt, "m"}, {24, kMarkersPrompt, "y"}},
       "3\r",
       {{22, kSelectionPrompt, "\x1b"}},
       1,
       {"TOWN.SC1"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : files()) std::filesystem::remove(dir_ / name);
    put("TOWN.SC1", town());
    PtySession session;
    ASSERT_TRUE(start(session, {"TOWN"}));
    ASSERT_TRUE(follow(session, c.steps));
    ASSERT_TRUE(session.waitForText(c.after.front().row, 1, c.after.front().prompt));
    ASSERT_TRUE(session.waitUntilBlocked());
    session.readAvailable();
    const std::string drawn = session.screen().text();
    const int row = session.screen().cursorRow();
    const int column = session.screen().cursorColumn();

    session.type("\x1a");
    ASSERT_TRUE(session.waitUntilStopped());
    EXPECT_TRUE(sameMode(session.initialMode(), session.mode()));
    EXPECT_FALSE(session.screen().onAlternateScreen());
    session.type(c.strayKeys);

    session.signal(SIGCONT);
    ASSERT_TRUE(session.waitForScreen(drawn, row, column));
    ASSERT_TRUE(session.waitUntilBlocked());
    session.readAvailable();
    EXPECT_EQ(session.screen().text(), drawn);
    EXPECT_EQ(session.mode().c_lflag & (ICANON | ECHO), 0u);

    ASSERT_TRUE(follow(session, c.after));
    EXPECT_EQ(session.waitForExit(), c.status);
    EXPECT_EQ(session.screen().screenSwitches(), "+-+-");
    EXPECT_TRUE(sameMode(session.initialMode(), session.mode()));
    EXPECT_EQ(files(), c.files);
  }
}

// What a window of 60x20 shows instead of the screen.
constexpr std::string_view kSmallWindowNotice =
    "Please enlarge the terminal to at least 80x25 (now 60x20)\n"
    "Press <ESC> or Ctrl-C to exit\n";

// In a window below 80x25 the editor asks for room and takes no key but
// <ESC>; once the window is large enough it draws its screen again, as it
// does on Ctrl-L.
TEST_F(KeldrinOnTerminal, SmallWindowAsksForRoomAndRedrawsWhenThereIsRoom) {
  put("TOWN.SC1", town());
  PtySession session;
  ASSERT_TRUE(start(session, {"TOWN"}));
  ASSERT_TRUE(session.waitForScreen(kMenuScreen, 18, 20));

  session.resize(20, 60);
  ASSERT_TRUE(session.waitForScreen(kSmallWindowNotice, 2, 30));
  session.type("m");
  ASSERT_TRUE(session.waitUntilBlocked());
  session.resize(25, 80);
  ASSERT_TRUE(session.waitForScreen(kMenuScreen, 18, 20));

  session.writeFromElsewhere("\x1b[2J\x1b[5;5Hmessage from elsewhere");
  ASSERT_TRUE(session.waitForText(5, 5, "message from elsewhere"));
  ASSERT_TRUE(session.typeKeys("\x0c"));
  ASSERT_TRUE(session.waitForScreen(kMenuScreen, 18, 20));

  ASSERT_TRUE(session.typeKeys("\x1b"));
  EXPECT_EQ(session.waitForExit(), 1);
  EXPECT_EQ(files(), std::vector<std::string>{"TOWN.SC1"});
}

// While the window is too small, <ESC> and Ctrl-C still end the run, as the
// notice says; an arrow key, whose sequence starts with ESC, is no <ESC>.
TEST_F(KeldrinOnTerminal, SmallWindowStillTakesEscAndCtrlC) {
  static const struct {
    const char* name;
    std::vector<Step> steps;
    Step last;  // the prompt shown when the window gets small, the way out
    int status;
    const char* lastWords;
  } kCases[] = {
      {"<ESC> on the menu", {}, {24, kMenuPrompt, "\x1b"}, 1, kAbandoned},
      {"<ESC> on the selection screen",
       {{24, kMenuPrompt, "m"}, {24, kMarkersPrompt, "y"}},
       {22, kSelectionPrompt, "\x1b"},
       1,
       kAbandoned},
      {"Ctrl-C at Save Markers",
       {{24, kMenuPrompt, "d"}},
       {24, kMarkersPrompt, "\x03"},
       128 + SIGINT,
       ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : files()) std::filesystem::remove(dir_ / name);
    put("TOWN.SC1", town());
    PtySession session;
    ASSERT_TRUE(start(session, {"TOWN"}));
    ASSERT_TRUE(follow(session, c.steps));
    ASSERT_TRUE(session.waitForText(c.last.row, 1, c.last.prompt));
    session.resize(20, 60);
    ASSERT_TRUE(session.waitForScreen(kSmallWindowNotice, 2, 30));
    ASSERT_TRUE(session.typeKeys("\x1b[Ay\r"));
    ASSERT_TRUE(session.waitUntilBlocked());
    session.readAvailable();
    EXPECT_TRUE(session.screen().onAlternateScreen());
    EXPECT_EQ(session.screen().text(), kSmallWindowNotice);

    ASSERT_TRUE(session.typeKeys(c.last.keys));
    EXPECT_EQ(session.waitForExit(), c.status);
    expectScreenGivenBack(session, c.lastWords);
    EXPECT_EQ(files(), std::vector<std::string>{"TOWN.SC1"});
    EXPECT_EQ(get("TOWN.SC1"), town());
  }
}

// With the keys typed on the terminal and standard output a file, the
// screen is drawn on the terminal (the controlling one, /dev/tty) and what
// was done goes to the file; without a controlling terminal the editor
// refuses at once, saying why, before it opens anything.
TEST_F(KeldrinOnTerminal, StandardOutputAFileLeavesTheScreenOnTheTerminal) {
  ScopedTempDir elsewhere;
  const std::filesystem::path output = elsewhere / "output";
  {
    SCOPED_TRACE("<ESC> on the menu");
    put("TOWN.SC1", town());
    PtySession session;
    session.sendStandardOutputTo(output);
    ASSERT_TRUE(start(session, {"TOWN"}));
    ASSERT_TRUE(session.waitForScreen(kMenuScreen, 18, 20));
    ASSERT_TRUE(session.typeKeys("\x1b"));
    EXPECT_EQ(session.waitForExit(), 1);
    expectScreenGivenBack(session, "");
    EXPECT_EQ(readText(output), kAbandoned);
  }
  {
    SCOPED_TRACE("a Move");
    PtySession session;
    session.sendStandardOutputTo(output);
    ASSERT_TRUE(start(session, {"TOWN"}));
    ASSERT_TRUE(follow(session, {{24, kMenuPrompt, "m"}, {24, kMarkersPrompt, "y"}}));
    ASSERT_TRUE(session.waitForScreen(kSelectionScreen, 22, 75));
    ASSERT_TRUE(session.typeKeys("\r"));
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(session.screen().alternate().row(24), "All done");
    expectScreenGivenBack(session, "");
    EXPECT_NE(readText(output).find("TOWN.BAK"), std::string::npos) << readText(output);
    EXPECT_EQ(get("TOWN.BAK"), town());
  }
  {
    SCOPED_TRACE("no controlling terminal");
    for (const std::string& name : files()) std::filesystem::remove(dir_ / name);
    put("TOWN.SC1", town());
    PtySession session;
    session.sendStandardOutputTo(output);
    session.withoutControllingTerminal();
    ASSERT_TRUE(start(session, {"TOWN"}));
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_EQ(session.screen().screenSwitches(), "");
    EXPECT_EQ(session.output(),
              "KELDRIN: the screen needs a terminal: standard output is none, and standard input "
              "is not the controlling terminal\r\n");
    EXPECT_TRUE(sameMode(session.initialMode(), session.mode()));
    EXPECT_EQ(readText(output), "");
    EXPECT_EQ(files(), std::vector<std::string>{"TOWN.SC1"});
  }
}

// An interrupt ends the run within a second even while the terminal takes
// no output, its output stopped or its buffer full and nobody reading: the
// screen output that cannot be written then is dropped. The terminal gets
// its mode back and the scenery file is left as it was.
TEST_F(KeldrinOnTerminal, InterruptEndsTheRunWhileTheTerminalReadsNothing) {
  static const struct {
    const char* name;
    std::vector<Step> steps;
    Step last;        // the prompt where the terminal stops taking output
    bool stopOutput;  // else the output fills the terminal's buffer
  } kCases[] = {
      {"output stopped before the pass",
       {{24, kMenuPrompt, "d"}, {24, kMarkersPrompt, "y"}, {22, kSelectionPrompt, "\r"}},
       {24, kMapPrompt, "n"},
       true},
      {"buffer full at the menu", {}, {24, kMenuPrompt, "\x0c\x0c\x0c\x0c\x0c\x0c\x0c\x0c"}, false},
      {"buffer full at the selection screen",
       {{24, kMenuPrompt, "m"}, {24, kMarkersPrompt, "y"}},
       {22, kSelectionPrompt, "33333333"},
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : files()) std::filesystem::remove(dir_ / name);
    put("TOWN.SC1", town());
    PtySession session;
    ASSERT_TRUE(start(session, {"TOWN"}));
    ASSERT_TRUE(follow(session, c.steps));
    ASSERT_TRUE(session.waitForText(c.last.row, 1, c.last.prompt));
    ASSERT_TRUE(session.waitUntilBlocked());
    session.readAvailable();
    if (c.stopOutput) session.stopOutput();
    for (int i = 0; i < (c.stopOutput ? 1 : 100); ++i) session.type(c.last.keys);
    ASSERT_TRUE(session.waitUntilBlockedWriting());

    const auto signalled = std::chrono::steady_clock::now();
    session.signal(SIGTERM);
    EXPECT_EQ(session.waitForExitUnread(), 128 + SIGTERM);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(1));
    session.resumeOutput();
    EXPECT_TRUE(sameMode(session.initialMode(), session.mode()));
    EXPECT_EQ(files(), std::vector<std::string>{"TOWN.SC1"});
    EXPECT_EQ(get("TOWN.SC1"), town());
  }
}

}  // namespace
}  // namespace keldrin::testing
