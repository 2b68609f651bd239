/*
 * Checks how the menu turns scripted keys into a plan, an open CUT file and text on the screen.
 * Tests of a choice that succeeds use a bench which opens TOWN.SC1 and stops as soon as the choice
 * is made, so that the plan, the open files and the terminal can be looked at. Tests of a run that
 * ends at the menu go through the whole editor instead, because what matters there is the final
 * screen, the message and the files left.
 */
#include "editor/control/option_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "editor/control/working_files.h"
#include "editor/core/run_failure.h"
#include "editor/screens/screen_frame.h"
#include "tests/control/control_fixture.h"
#include "tests/support/editor_harness.h"

namespace scenery::testing {
namespace {

using keldrin::OperationCode;
using scenery::testing::Fault;
using scenery::testing::FileCall;
using Files = std::vector<std::string>;

// The menu screen with TOWN.SC1 open, then chooseOption on scripted keys.
struct MenuBench {
  // The town is put in place here but opened in choose(), so a test can add further files between
  // the two, as the Paste test does with its CUT file.
  explicit MenuBench(const std::string& keys) : terminal(keys) {
    editor.put("TOWN.SC1", markedTown());
  }

  // The status the run ended with, or -1 when chooseOption returned.
  int choose() {
    run = std::make_unique<keldrin::RunContext>(terminal, editor.fileSystem());
    keldrin::drawMenuScreen(terminal);
    // Just a RunFailure is turned into a status. Any other exception leaves choose() and fails the
    // test.
    try {
      keldrin::openWorkingFiles(*run, "TOWN");
      keldrin::chooseOption(*run);
    } catch (const keldrin::RunFailure& failure) {
      return failure.status();
    }
    return -1;
  }

  // Columns count from 1 and string offsets from 0, so text(5, 51, 10) reads offsets 50 to 59 of
  // row 5.
  std::string text(int row, int column, std::size_t length) const {
    return terminal.row(row).substr(static_cast<std::size_t>(column - 1), length);
  }

  EditorHarness editor;
  keldrin::MemoryTerminal terminal;
  // Declared last and so destroyed first, before the terminal and the file system it was made
  // with.
  std::unique_ptr<keldrin::RunContext> run;
};

TEST(OptionMenu, KeysChooseTheOperationAndEchoAtTheirField) {
  // The keys that wait are digits, a letter with no operation and line ends. They choose nothing
  // and leave no trace: after "19M" the field shows just the M. A letter is echoed in the case it
  // was typed.
  static const struct {
    const char* name;
    const char* keys;
    OperationCode operation;
    char echo;
  } kCases[] = {
      {"lower case", "m", OperationCode::Move, 'm'},
      {"upper case", "M", OperationCode::Move, 'M'},
      {"delete", "d", OperationCode::Delete, 'd'},
      {"move all", "A", OperationCode::MoveAll, 'A'},
      {"digits wait", "19M", OperationCode::Move, 'M'},
      {"X waits", "Xa", OperationCode::MoveAll, 'a'},
      {"<ENTER> waits", "\r\nD", OperationCode::Delete, 'D'},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MenuBench bench(c.keys);
    ASSERT_EQ(bench.choose(), -1) << bench.terminal.screenText();
    EXPECT_EQ(bench.run->plan.operation, c.operation);
    EXPECT_FALSE(bench.run->plan.reorder);
    // The prompt takes columns 5 to 19, the echoed key column 20 and the blank column 21, which
    // makes the 17 characters read.
    EXPECT_EQ(bench.text(18, 5, 17), std::string("Choose Option: ") + c.echo + " ");
    EXPECT_EQ(bench.terminal.row(23), std::string(80, '-'));
    EXPECT_EQ(bench.terminal.row(24).substr(0, 37), "Select option or press <ESC> to exit ");
  }
}

TEST(OptionMenu, EscapeOrEndOfInputAbandonsTheRun) {
  static const struct {
    const char* name;
    // In the second case a full Move follows the <ESC>. Those keys must have no effect, and a
    // TOWN.BAK in the listing would show that they had.
    const char* keys;
  } kCases[] = {{"<ESC>", "\x1b"}, {"<ESC> after other keys", "9X\x1bMY\r"}, {"end of input", "9"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    ByteVector before = markedTown();
    editor.put("TOWN.SC1", before);
    EditorOutcome outcome = editor.run({"TOWN"}, c.keys);
    EXPECT_EQ(outcome.status, 1);
    // An abandoned run leaves the screen cleared: nothing but blanks and the line ends between
    // rows.
    EXPECT_EQ(outcome.screen.find_first_not_of(" \n"), std::string::npos) << outcome.screen;
    EXPECT_EQ(editor.get("TOWN.SC1"), before);
    EXPECT_EQ(editor.files(), Files{"TOWN.SC1"});
  }
}

TEST(OptionMenu, CutFileNameIsTakenWholeWithItsExtensionOnce) {
  // ".CUT" is added when it is missing and not doubled when it is there, in lower case as well,
  // and the name keeps its own case. Blanks and line ends before the name are skipped, and a
  // second word is dropped.
  static const struct {
    const char* keys;
    OperationCode operation;
    const char* cut;
  } kCases[] = {
      {"CGROUP\r", OperationCode::Copy, "GROUP.CUT"},
      {"tGROUP.CUT\r", OperationCode::Cut, "GROUP.CUT"},
      {"tgroup.cut\r", OperationCode::Cut, "group.cut"},
      {"C  LONGERNAME extra\r", OperationCode::Copy, "LONGERNAME.CUT"},
      {"C\r\n G\r", OperationCode::Copy, "G.CUT"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys);
    MenuBench bench(c.keys);
    ASSERT_EQ(bench.choose(), -1) << bench.terminal.screenText();
    EXPECT_EQ(bench.run->plan.operation, c.operation);
    EXPECT_EQ(bench.run->plan.names.cut, c.cut);
    EXPECT_EQ(bench.terminal.row(24).substr(0, 20), "Name of .CUT file:  ");
    EXPECT_EQ(bench.text(5, 51, 10), "Cut File: ");
    // The name's field runs from column 61 to the edge at column 80. GROUP.CUT fills 9 of its 20
    // places and blanks the other 11.
    EXPECT_EQ(bench.text(5, 61, 20), std::string(c.cut) + std::string(20 - strlen(c.cut), ' '));
    EXPECT_TRUE(bench.run->pass->outputs.hasCut());
  }
}

TEST(OptionMenu, PasteReadsAnExistingCutFile) {
  MenuBench bench("PGROUP\r");
  // A whole town serves as the CUT file, since the menu just opens it and pastes nothing yet.
  bench.editor.put("GROUP.CUT", markedTown());
  ASSERT_EQ(bench.choose(), -1) << bench.terminal.screenText();
  EXPECT_EQ(bench.run->plan.operation, OperationCode::Paste);
  // Paste reads its CUT file, so the pass must not hold one as an output, which could overwrite
  // the source.
  EXPECT_FALSE(bench.run->pass->outputs.hasCut());
  // The CUT file is open for reading: its header reads.
  SceneryHeader header;
  bench.run->pass->inputs.readCutHeader(header);
  ByteVector cut = markedTown();
  EXPECT_TRUE(std::equal(header.bytes.begin(), header.bytes.end(), cut.begin()));
  EXPECT_EQ(bench.editor.get("GROUP.CUT"), markedTown());
}

TEST(OptionMenu, ReorderCutsToTheTemporaryFileWithoutAPrompt) {
  MenuBench bench("r");
  ASSERT_EQ(bench.choose(), -1) << bench.terminal.screenText();
  EXPECT_EQ(bench.run->plan.operation, OperationCode::Cut);
  // A Reorder is planned as a Cut, so the operation alone does not tell the two apart; this flag
  // does.
  EXPECT_TRUE(bench.run->plan.reorder);
  EXPECT_EQ(bench.run->plan.names.cut, "KELDRIN.$$$");
  EXPECT_EQ(bench.terminal.row(24).substr(0, 37), "Select option or press <ESC> to exit ");
  // The temporary file's name is kept off the screen: the columns where a Copy or Cut shows its
  // CUT file stay blank.
  EXPECT_EQ(bench.text(5, 51, 30), std::string(30, ' '));
  EXPECT_TRUE(bench.run->pass->outputs.hasCut());
}

TEST(OptionMenu, CutFileThatCannotBeOpenedEndsTheRunWithNothingLeft) {
  static const struct {
    const char* name;
    const char* keys;
    const char* cut;
    int error;
  } kCases[] = {
      {"Paste of a missing file", "PNOFILE\r", "NOFILE.CUT", ENOENT},
      {"Copy into a missing folder", "CNODIR/G\r", "NODIR/G.CUT", ENOENT},
      {"Reorder", "R", "KELDRIN.$$$", EACCES},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    ByteVector before = markedTown();
    editor.put("TOWN.SC1", before);
    // A file of the temporary cut file's old name is left alone.
    std::filesystem::create_directory(editor.dir() / "KELDRIN.$$$");
    // The fault is there in all three cases but strikes in Reorder alone, whose temporary file is
    // created without a name; hence its EACCES. Paste and Copy fail on their own with ENOENT.
    // KELDRIN.$$$ is just the name the message gives, so a directory called that is not in the
    // way.
    editor.fileSystem().add(Fault::failing(FileCall::CreateUnnamed, "(unnamed)", 0, EACCES));
    EditorOutcome outcome = editor.run({"TOWN"}, c.keys);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.messageLine,
              failureLine(std::string("Unable to open CUT file ") + c.cut + " : "));
    EXPECT_EQ(outcome.errorOutput, std::string(std::strerror(c.error)) + "\n");
    EXPECT_EQ(editor.get("TOWN.SC1"), before);
    EXPECT_EQ(editor.files(), (Files{"KELDRIN.$$$", "TOWN.SC1"}));
  }
}

}  // namespace
}  // namespace scenery::testing
