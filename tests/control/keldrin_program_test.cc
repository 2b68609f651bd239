// The built KELDRIN run as a separate process, its keys piped in on
// standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/control/control_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace scenery::testing {
namespace {

using Files = std::vector<std::string>;

// What a run of the program gives back once its two output streams are joined into one text. A
// search in that text finds a message on either stream but can't tell which one carried it.
struct ProgramOutcome {
  int status = -1;     // the exit status; -1 when it did not exit normally
  std::string output;  // standard output, then standard error
};

// Runs KELDRIN with the arguments in the directory, `input` on its standard
// input.
ProgramOutcome runKeldrin(const std::filesystem::path& directory,
                          const std::vector<std::string>& arguments, const std::string& input) {
  // The name KELDRIN_PATH is not defined here, so the build has to supply the path of the program
  // under test.
  ChildRun run;
  run.directory = directory;
  run.arguments = arguments;
  run.keys = input;
  ChildOutcome child = runChild(KELDRIN_PATH, run);
  // Standard output comes first in the joined text. A test that must know which stream a line was
  // on calls runChild itself and compares the two apart.
  return {child.exitStatus, child.screen + child.errors};
}

// M chooses Move, Y saves the markers, and the carriage return is the last key the run waits for.
// The NDB, the road and one building lie inside the boundary markers, so the new file has to
// differ from the old one.
TEST(KeldrinProgram, PipedKeysRunAMove) {
  ScopedTempDir dir;
  ByteVector before = markedTown();
  writeFile(dir / "TOWN.SC1", before);
  ProgramOutcome outcome = runKeldrin(dir.path(), {"TOWN"}, "MY\r");
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("All done"), std::string::npos);
  EXPECT_EQ(readFile(dir / "TOWN.BAK"), before);
  EXPECT_NE(readFile(dir / "TOWN.SC1"), before);
  // The listing is compared whole, so a temporary file left behind fails the test as surely as a
  // missing backup.
  EXPECT_EQ(dir.fileNames(), (Files{"TOWN.BAK", "TOWN.SC1"}));
}

TEST(KeldrinProgram, EndOfInputAbandonsTheRun) {
  // The input ends at three different waits: after the option, after the marker answer but before
  // the closing carriage return, and before any key at all. The name comes from the command line,
  // so none of them is a wait for the name.
  static const char* const kCases[] = {"M", "MY", ""};
  for (const char* keys : kCases) {
    SCOPED_TRACE(keys);
    ScopedTempDir dir;
    ByteVector before = markedTown();
    writeFile(dir / "TOWN.SC1", before);
    ProgramOutcome outcome = runKeldrin(dir.path(), {"TOWN"}, keys);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_EQ(outcome.output.find("All done"), std::string::npos);
    EXPECT_EQ(readFile(dir / "TOWN.SC1"), before);
    EXPECT_EQ(dir.fileNames(), Files{"TOWN.SC1"});
  }
}

// No keys are given, so the run has to fail on the file itself before it asks for anything. The
// status alone would not show that, because end of input also gives 1; the message does.
TEST(KeldrinProgram, MissingSceneryFileEndsTheRun) {
  ScopedTempDir dir;
  ProgramOutcome outcome = runKeldrin(dir.path(), {"NOWHERE"}, "");
  EXPECT_EQ(outcome.status, 1);
  // The message and the system's text are sought apart, so the test does not depend on both
  // standing on one line or on the same stream.
  EXPECT_NE(outcome.output.find("Unable to open source file NOWHERE.SC1 : "), std::string::npos);
  EXPECT_NE(outcome.output.find("No such file or directory\n"), std::string::npos);
  EXPECT_EQ(dir.fileNames(), Files{});
}

// With the screen sent away, every way a run ends is one line on
// standard error (and the screen's stream as the screen wrote it).
TEST(KeldrinProgram, EveryEndOfAScriptedRunIsToldOnStandardError) {
  // The counts of the Move follow from markedTown(). The NDB at (110, 110) and the road at (120,
  // 120) are inside the group, so each section reports 1 moved. Of the six objects the building at
  // (130, 130) moves, while the four saved markers and the building at (300, 300) make the 5 kept.
  static const struct {
    const char* name;
    const char* scenery;  // TOWN.SC1: "marked", "bare" (no markers), "damaged", or none
    const char* keys;
    int status;
    const char* errors;
  } kCases[] = {
      {"missing file", "", "MY\r", 1,
       "KELDRIN: Unable to open source file TOWN.SC1 : No such file or directory\n"},
      {"no markers", "bare", "MY\r", 1, "KELDRIN: Could not locate boundary markers\n"},
      {"damaged file", "damaged", "MY\r", 1,
       "KELDRIN: Unable to edit source file TOWN.SC1 : The Timing Gates section offset 80 is "
       "at or past the end of the file\n"},
      {"end of input", "marked", "M", 1,
       "KELDRIN: end of input before the edit was chosen; nothing written\n"},
      {"end of input at the CUT file name", "marked", "C", 1,
       "KELDRIN: end of input before the edit was chosen; nothing written\n"},
      {"<ESC>", "marked", "MY\x1b", 1, "Abandoned; nothing written\n"},
      {"a Move", "marked", "MY\r", 0,
       "TOWN.SC1 changed by Move:\n  Navaids: 1 moved\n  Polygons: unchanged\n"
       "  Rivers: unchanged\n  Roads: 1 moved\n  Lines: unchanged\n"
       "  Runways: unchanged\n  Mountains: unchanged\n  Timing Gates: unchanged\n"
       "  Objects: 5 kept, 1 moved\nFiles written: TOWN.SC1, backup TOWN.BAK\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    // An empty kind matches none of the three lines below, so the directory stays empty and
    // opening TOWN.SC1 fails.
    std::string kind = c.scenery;
    if (kind == "marked") writeFile(dir / "TOWN.SC1", markedTown());
    if (kind == "bare") writeFile(dir / "TOWN.SC1", SceneryBuilder().build());
    // The cut leaves bytes 0 to 79, so a Timing Gates section that starts at offset 80 begins just
    // past the end, which is the smallest offset the message calls out of range.
    if (kind == "damaged") writeFile(dir / "TOWN.SC1", truncatedAt(SceneryBuilder().build(), 80));
    ChildRun run;
    run.directory = dir.path();
    run.arguments = {"TOWN"};
    run.keys = c.keys;
    // runChild is called directly here because the test is about which stream a line goes to, and
    // runKeldrin would join them.
    ChildOutcome child = runChild(KELDRIN_PATH, run);
    EXPECT_EQ(child.exitStatus, c.status);
    EXPECT_EQ(child.errors, c.errors);
    // The screen's stream ends as the screen left it.
    EXPECT_EQ(child.screen.find("KELDRIN: "), std::string::npos);
    // The <ESC> line has no "KELDRIN: " in front, so the check above would miss it on the screen.
    // These words are in that line and in the one for the end of input.
    EXPECT_EQ(child.screen.find("nothing written"), std::string::npos);
  }
}

// A scenery name and the keys of a full Move are given as well, to show that the option wins over
// them. No TOWN.SC1 exists, so a run that went on to open it would end with 1 instead of 0.
TEST(KeldrinProgram, HelpAndVersionExitAtOnce) {
  static const struct {
    const char* argument;
    const char* output;
    bool whole;  // the output is exactly this, not only its start
  } kCases[] = {{"--help", "Usage: KELDRIN [--] [SCENERY]\n", false},
                {"-h", "Usage: KELDRIN [--] [SCENERY]\n", false},
                {"--version",
                 "KELDRIN (scenery-tools) 1.9.0\nCopyright 2026 scenery-tools maintainers\n"
                 "License MIT: <https://opensource.org/licenses/MIT>.\n"
                 "This is free software: you are free to change and redistribute it.\n"
                 "There is NO WARRANTY, to the extent permitted by law.\n",
                 true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.argument);
    ScopedTempDir dir;
    ProgramOutcome outcome = runKeldrin(dir.path(), {c.argument, "TOWN"}, "MY\r");
    EXPECT_EQ(outcome.status, 0);
    // The help goes on after its usage line, so just its start is compared: rfind from position 0
    // can match nowhere but at the very beginning. The version text is compared to its last byte.
    if (c.whole)
      EXPECT_EQ(outcome.output, c.output);
    else
      EXPECT_EQ(outcome.output.rfind(c.output, 0), 0u) << outcome.output;
    EXPECT_EQ(dir.fileNames(), Files{});
  }
}

// The help or the version that nobody reads fails, and says so.
TEST(KeldrinProgram, HelpAndVersionThatCannotBeWrittenFail) {
  for (const char* argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    ScopedTempDir dir;
    ChildRun run;
    run.directory = dir.path();
    run.arguments = {argument};
    // Makes the child's standard output refuse what is written to it, as a full device does; the
    // expected error ends with the system's text for that.
    run.screenFull = true;
    ChildOutcome outcome = runChild(KELDRIN_PATH, run);
    EXPECT_EQ(outcome.exitStatus, 1);
    // Adding 2 skips the two dashes, so "--help" gives "cannot write the help" and "--version"
    // gives "cannot write the version".
    EXPECT_EQ(outcome.errors, std::string("KELDRIN: cannot write the ") + (argument + 2) +
                                  ": No space left on device\n");
  }
}

// A wrong command line is refused before anything is drawn or opened.
TEST(KeldrinProgram, UsageErrorsExitWith2BeforeAnythingIsOpened) {
  // The second case puts the option after the operand, so options are looked for behind the name
  // too, not just before it.
  static const struct {
    std::vector<std::string> arguments;
    const char* error;
  } kCases[] = {
      {{"--bogus", "TOWN"}, "unknown option '--bogus'"},
      {{"TOWN", "-x"}, "unknown option '-x'"},
      {{"--version=2"}, "option '--version' doesn't allow an argument"},
      {{"TOWN", "OTHER"}, "extra operand 'OTHER'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    ScopedTempDir dir;
    // The file is there and the keys would carry a Move through, so a run that overlooked the bad
    // argument would leave a TOWN.BAK in the listing.
    writeFile(dir / "TOWN.SC1", markedTown());
    ProgramOutcome outcome = runKeldrin(dir.path(), c.arguments, "MY\r");
    EXPECT_EQ(outcome.status, 2);
    // The comparison covers both streams, so it also fails if any part of the screen was drawn
    // before the refusal.
    EXPECT_EQ(outcome.output, std::string("KELDRIN: ") + c.error +
                                  "\nTry 'KELDRIN --help' for more information.\n");
    EXPECT_EQ(dir.fileNames(), Files{"TOWN.SC1"});
  }
}

// Without the "--" the name would be refused as an unknown option with status 2, as "-x" is above.
// The backup's name has to keep the leading dash as well.
TEST(KeldrinProgram, DoubleDashEndsTheOptions) {
  ScopedTempDir dir;
  ByteVector before = markedTown();
  writeFile(dir / "-odd.SC1", before);
  ProgramOutcome outcome = runKeldrin(dir.path(), {"--", "-odd"}, "MY\r");
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(readFile(dir / "-odd.BAK"), before);
  EXPECT_EQ(dir.fileNames(), (Files{"-odd.BAK", "-odd.SC1"}));
}

}  // namespace
}  // namespace scenery::testing
