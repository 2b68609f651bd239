/*
 * Checks how a command line is turned into an action, operands and answers, and how a wrong one is
 * refused. Two tests call readProgramCommand directly and compare its result with a table; for
 * batch runs the expected answers start from an operation's defaults and are changed by a small
 * function per row. The refusals go through the built program instead, because exit status, output
 * streams and files left behind show only there. The rows do not depend on each other, so a new
 * rule needs just a new row.
 */
#include "editor/control/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace keldrin {
namespace {

using Arguments = std::vector<std::string>;

// The selection as its three words, to compare it whole.
std::vector<std::uint16_t> words(const scenery::CategorySelection& selection) {
  // A vector compares with == and is printed element by element when EXPECT_EQ fails, which shows
  // the word that differs.
  return {selection.word(0), selection.word(1), selection.word(2)};
}

// Switches entries on and never off, so the result is exact only because a fresh selection starts
// with nothing selected. It serves the cases where little remains; the others start from
// everything and take entries away.
scenery::CategorySelection only(std::initializer_list<int> entries) {
  scenery::CategorySelection selection;
  for (int entry : entries) selection.setSelected(entry, true);
  return selection;
}

// The answers of the operation's defaults, changed by `change`.
template <typename Change>
BatchAnswers answers(OperationCode operation, Change change) {
  // A command line without --sections and --types selects everything, hence selectAll(). The
  // change runs last, so it can also replace the selection as a whole.
  BatchAnswers expected;
  expected.operation = operation;
  expected.selection.selectAll();
  change(expected);
  return expected;
}

BatchAnswers defaults(OperationCode operation) {
  return answers(operation, [](BatchAnswers&) {});
}

// Entries of a selection count from 0, while --sections counts from 1: roads is entry 3 here but
// number 4 on the command line, and objects, the last section, is number 9.
TEST(ProgramOptions, AnswersFromOptions) {
  constexpr int kRoads = 3;
  constexpr int kTimingGates = 7;
  const struct {
    const char* name;
    Arguments arguments;
    BatchAnswers expected;
  } kCases[] = {
      {"the defaults", {"--operation=move", "TOWN"}, defaults(OperationCode::Move)},
      {"value as the next argument, any case",
       {"--operation", "Move-All", "--move-centre", "--keep-markers", "TOWN"},
       answers(OperationCode::MoveAll,
               [](BatchAnswers& a) {
                 // The value "Move-All" is taken from the argument after --operation and matched
                 // without regard to case.
                 a.saveMarkers = true;
                 a.moveCentre = true;
               })},
      {"delete's own answers",
       {"TOWN", "--operation=delete", "--no-see-objects", "--map", "--dry-run", "--diff"},
       answers(OperationCode::Delete,
               [](BatchAnswers& a) {
                 // Everything was selected beforehand, so toggling switches this entry off.
                 a.selection.toggle(scenery::kSeeObjectsEntry);
                 a.createMap = true;
                 a.dryRun = true;
                 a.showDiff = true;
               })},
      {"a CUT file",
       {"--operation=paste", "--cut-file", "GROUP", "TOWN"},
       answers(OperationCode::Paste, [](BatchAnswers& a) { a.cutName = "GROUP"; })},
      {"sections by name and number",
       {"--operation=reorder", "--sections=Roads,timing-gates,9", "TOWN"},
       answers(OperationCode::Reorder,
               [](BatchAnswers& a) {
                 // Only the entries before Objects are set. The 9 in the list keeps Objects, so
                 // its entry and its types stay selected as selectAll() left them; of the others
                 // just 3 and 7 remain.
                 for (int entry = 0; entry < scenery::kObjectsEntry; ++entry)
                   a.selection.setSelected(entry, entry == kRoads || entry == kTimingGates);
               })},
      {"objects left out with their types",
       {"--operation=move", "--sections=4", "TOWN"},
       answers(OperationCode::Move,
               [](BatchAnswers& a) {
                 // Number 4 is entry 3, roads. Leaving out Objects drops its type entries too, but
                 // the see-objects entry is not governed by --sections and stays on.
                 a.selection = only({kRoads, scenery::kSeeObjectsEntry});
               })},
      {"types, after or before the sections",
       {"--operation=move", "--types=qP", "--sections=objects,roads", "TOWN"},
       answers(OperationCode::Move,
               [](BatchAnswers& a) {
                 // The letters q and P select types Q and P whatever their case. --types comes
                 // before the --sections that allows it, so the two can be matched only once all
                 // options are read.
                 a.selection = only({kRoads, scenery::kObjectsEntry, scenery::kSeeObjectsEntry,
                                     scenery::typeEntry('P'), scenery::typeEntry('Q')});
               })},
      {"the last of two answers",
       {"--operation=cut", "--map", "--no-map", "--cut-file=A", "--cut-file=B", "--keep-markers",
        "--drop-markers", "TOWN"},
       answers(OperationCode::Cut, [](BatchAnswers& a) { a.cutName = "B"; })},
  };
  // In the last row the later option of each pair wins: --no-map, --cut-file=B and --drop-markers.
  // Two of these equal the defaults, so only the CUT name differs in the expected answers.
  // Repeating --operation with another value is an error instead, as the usage errors below show.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramCommand command = readProgramCommand(c.arguments);
    // The answers mean something only for a batch action, so a refused command line ends the test
    // here and prints the reason.
    ASSERT_EQ(command.action, ProgramAction::Batch) << command.usageError;
    // The operand is found wherever it stands; the delete row puts it before the options.
    EXPECT_EQ(command.operands, Arguments{"TOWN"});
    // From here on the name hides the function template answers(), which is needed only while the
    // table is built.
    const BatchAnswers& answers = command.answers;
    EXPECT_EQ(answers.operation, c.expected.operation);
    EXPECT_EQ(answers.cutName, c.expected.cutName);
    EXPECT_EQ(answers.saveMarkers, c.expected.saveMarkers);
    // Compared as words, so that sections, object types and the see-objects entry are all covered
    // at once.
    EXPECT_EQ(words(answers.selection), words(c.expected.selection));
    EXPECT_EQ(answers.createMap, c.expected.createMap);
    EXPECT_EQ(answers.moveCentre, c.expected.moveCentre);
    EXPECT_EQ(answers.dryRun, c.expected.dryRun);
  }
}

// After "--" everything is an operand, so "--undo" becomes a scenery name there. Help and version
// win over other mistakes: neither the unknown --bogus nor an --operation without a scenery is
// reported, and the operands come back empty.
TEST(ProgramOptions, OtherActions) {
  const struct {
    Arguments arguments;
    ProgramAction action;
    Arguments operands;
  } kCases[] = {
      {{}, ProgramAction::Edit, {}},
      {{"TOWN"}, ProgramAction::Edit, {"TOWN"}},
      {{"--", "--undo"}, ProgramAction::Edit, {"--undo"}},
      {{"--undo", "TOWN"}, ProgramAction::Undo, {"TOWN"}},
      {{"TOWN", "--help", "--bogus"}, ProgramAction::Help, {}},
      {{"--version", "--operation=move"}, ProgramAction::Version, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ProgramCommand command = readProgramCommand(c.arguments);
    EXPECT_EQ(command.action, c.action) << command.usageError;
    EXPECT_EQ(command.operands, c.operands);
  }
}

// Each wrong command line, through the program: exit status 2, the error
// and the pointer to --help on standard error, nothing else written and
// nothing opened or made.
TEST(ProgramOptions, UsageErrors) {
  // Numbers in points are plain digits with at most one dot. The rows with 1e3, inf, nan, 0x10, +1
  // and a leading space are all forms that strtod would accept, so a parser resting on it alone
  // would let them through. 65536.01 lies just above the upper end, which itself is allowed.
  const struct {
    // A row may break more than one rule, and then it also fixes which error is told.
    // --operation=move with only a rectangle lacks both --from and --to, and --from is named;
    // --map=yes has no operand either, but the option's own error comes first.
    Arguments arguments;
    // Only the part between the program's name and the pointer to --help. List items differ: a bad
    // section is quoted alone, whereas --types quotes its whole value, as in 'AY', where only Y is
    // wrong.
    const char* error;
  } kCases[] = {
      {{"--bogus", "TOWN"}, "unknown option '--bogus'"},
      {{"--map=yes"}, "option '--map' doesn't allow an argument"},
      {{"TOWN", "--operation"}, "option '--operation' requires an argument"},
      {{"--operation=jump", "TOWN"},
       "invalid argument 'jump' for '--operation' (move, move-all, delete, copy, cut, paste or "
       "reorder)"},
      // A bad item of a list is named alone.
      {{"--operation=move", "--sections=roads,harbours", "TOWN"},
       "invalid argument 'harbours' for '--sections' (a section name, or a number from 1 navaids "
       "to 9 objects as SCNLIST lists them)"},
      {{"--operation=move", "--sections=", "TOWN"},
       "invalid argument '' for '--sections' (a section name, or a number from 1 navaids to 9 "
       "objects as SCNLIST lists them)"},
      {{"--operation=move", "--sections=roads,,objects", "TOWN"},
       "empty item in 'roads,,objects' for '--sections'"},
      {{"--operation=move", "--sections=1,0", "TOWN"},
       "invalid argument '0' for '--sections' (a section name, or a number from 1 navaids to 9 "
       "objects as SCNLIST lists them)"},
      {{"--operation=move", "--types=AY", "TOWN"},
       "invalid argument 'AY' for '--types' (object type letters A to X)"},
      {{"--operation=move", "--types=", "TOWN"},
       "invalid argument '' for '--types' (object type letters A to X)"},
      {{"--operation=copy", "--cut-file=", "TOWN"},
       "invalid argument '' for '--cut-file' (a file name)"},
      {{"--dry-run", "TOWN"}, "'--dry-run' needs '--operation'"},
      // Two different operations: one of them is a mistake.
      {{"--operation=move", "--operation=delete", "TOWN"},
       "'--operation=move' conflicts with '--operation=delete'"},
      // A name the screen's prompt would refuse.
      {{"--operation=move", "nl\nx"}, "a SCENERY name may not hold a control character"},
      {{"--undo", "TOWN", "\x1b[31mRED"}, "a SCENERY name may not hold a control character"},
      {{"A\x7f"}, "a SCENERY name may not hold a control character"},
      {{"--operation=move", "--diff", "TOWN"}, "'--diff' needs '--dry-run'"},
      {{"--keep-markers", "TOWN"}, "'--keep-markers' needs '--operation'"},
      {{"--operation=move", "--map", "TOWN"}, "'--map' does not apply to '--operation=move'"},
      {{"--operation=move-all", "--cut-file=G", "TOWN"},
       "'--cut-file' does not apply to '--operation=move-all'"},
      {{"--operation=copy", "--cut-file=G", "--no-map", "TOWN"},
       "'--no-map' does not apply to '--operation=copy'"},
      {{"--operation=cut", "--cut-file=G", "--see-objects", "TOWN"},
       "'--see-objects' does not apply to '--operation=cut'"},
      {{"--operation=delete", "--keep-centre", "TOWN"},
       "'--keep-centre' does not apply to '--operation=delete'"},
      {{"--operation=paste", "TOWN"}, "'--operation=paste' needs '--cut-file'"},
      {{"--operation=move", "--sections=roads", "--types=A", "TOWN"},
       "'--types' needs the objects section, which '--sections' leaves out"},
      {{"--operation=move"}, "'--operation' needs a SCENERY operand"},
      {{"TOWN", "FIELD"}, "extra operand 'FIELD'"},
      {{"--operation=copy", "--cut-file=G", "TOWN", "FIELD"},
       "'--operation=copy' takes one SCENERY, not 2: a CUT file holds one group"},
      {{"--operation=cut", "--cut-file=G", "--rectangle=1:1,2:2", "--key-point=1:1", "A", "B", "C"},
       "'--operation=cut' takes one SCENERY, not 3: a CUT file holds one group"},
      {{"--undo"}, "'--undo' needs a SCENERY operand"},
      {{"--undo", "--operation=move", "TOWN"}, "'--undo' cannot be combined with '--operation'"},
      {{"--dry-run", "--undo", "TOWN"}, "'--undo' cannot be combined with '--dry-run'"},
      {{"--diff", "--undo", "TOWN"}, "'--undo' cannot be combined with '--diff'"},
      {{"--undo", "--no-map", "TOWN"}, "'--undo' cannot be combined with '--no-map'"},
      {{"--backup=always", "TOWN"},
       "invalid argument 'always' for '--backup' (numbered or simple)"},
      {{"--undo", "--backup=numbered", "TOWN"}, "'--undo' cannot be combined with '--backup'"},
      // The group given as numbers.
      {{"--operation=move", "--rectangle=1:1,2:2", "TOWN"},
       "'--operation=move' with '--rectangle' needs '--from'"},
      {{"--operation=move", "--from=1:1", "--to=2:2", "TOWN"},
       "'--operation=move' with '--from' needs '--rectangle'"},
      {{"--operation=move-all", "--to=2:2", "TOWN"},
       "'--operation=move-all' with '--to' needs '--from'"},
      {{"--operation=move-all", "--from=2:2", "TOWN"},
       "'--operation=move-all' with '--from' needs '--to'"},
      {{"--operation=copy", "--cut-file=G", "--rectangle=1:1,2:2", "TOWN"},
       "'--operation=copy' with '--rectangle' needs '--key-point'"},
      {{"--operation=cut", "--cut-file=G", "--key-point=1:1", "TOWN"},
       "'--operation=cut' with '--key-point' needs '--rectangle'"},
      {{"--operation=paste", "--cut-file=G", "--rectangle=1:1,2:2", "TOWN"},
       "'--rectangle' does not apply to '--operation=paste'"},
      {{"--operation=move-all", "--rectangle=1:1,2:2", "--from=1:1", "--to=2:2", "TOWN"},
       "'--rectangle' does not apply to '--operation=move-all'"},
      {{"--operation=delete", "--rectangle=1:1,2:2", "--from=1:1", "TOWN"},
       "'--from' does not apply to '--operation=delete'"},
      {{"--operation=reorder", "--rectangle=1:1,2:2", "--key-point=1:1", "TOWN"},
       "'--key-point' does not apply to '--operation=reorder'"},
      {{"--operation=delete", "--rectangle=1:1,2:2", "--drop-markers", "TOWN"},
       "'--drop-markers' cannot be combined with '--rectangle'"},
      {{"--operation=paste", "--cut-file=G", "--keep-markers", "--key-point=1:1", "TOWN"},
       "'--keep-markers' cannot be combined with '--key-point'"},
      {{"--key-point=1:1", "TOWN"}, "'--key-point' needs '--operation'"},
      {{"--undo", "--to=1:1", "TOWN"}, "'--undo' cannot be combined with '--to'"},
      {{"--operation=delete", "--rectangle=1:1", "TOWN"},
       "invalid argument '1:1' for '--rectangle' (two corners U1:V1,U2:V2, each number from 0 "
       "to 65536)"},
      {{"--operation=delete", "--rectangle=1:1,2:2,3:3", "TOWN"},
       "invalid argument '1:1,2:2,3:3' for '--rectangle' (two corners U1:V1,U2:V2, each number "
       "from 0 to 65536)"},
      {{"--operation=delete", "--rectangle=1:1,65536.01:2", "TOWN"},
       "invalid argument '1:1,65536.01:2' for '--rectangle' (two corners U1:V1,U2:V2, each "
       "number from 0 to 65536)"},
      {{"--operation=paste", "--cut-file=G", "--key-point=-1:5", "TOWN"},
       "invalid argument '-1:5' for '--key-point' (a point U:V, each number from 0 to 65536)"},
      {{"--operation=move-all", "--from=1e3:5", "--to=1:1", "TOWN"},
       "invalid argument '1e3:5' for '--from' (a point U:V, each number from 0 to 65536)"},
      {{"--operation=move-all", "--from=inf:0", "--to=1:1", "TOWN"},
       "invalid argument 'inf:0' for '--from' (a point U:V, each number from 0 to 65536)"},
      {{"--operation=move-all", "--from=nan:0", "--to=1:1", "TOWN"},
       "invalid argument 'nan:0' for '--from' (a point U:V, each number from 0 to 65536)"},
      {{"--operation=move-all", "--from=1:", "--to=1:1", "TOWN"},
       "invalid argument '1:' for '--from' (a point U:V, each number from 0 to 65536)"},
      {{"--operation=move-all", "--from=:1", "--to=1:1", "TOWN"},
       "invalid argument ':1' for '--from' (a point U:V, each number from 0 to 65536)"},
      {{"--operation=move-all", "--from=0x10:0", "--to=1:1", "TOWN"},
       "invalid argument '0x10:0' for '--from' (a point U:V, each number from 0 to 65536)"},
      {{"--operation=move-all", "--from=+1:2", "--to=1:1", "TOWN"},
       "invalid argument '+1:2' for '--from' (a point U:V, each number from 0 to 65536)"},
      {{"--operation=move-all", "--from=1:2:3", "--to=1:1", "TOWN"},
       "invalid argument '1:2:3' for '--from' (a point U:V, each number from 0 to 65536)"},
      {{"--operation=move-all", "--from=1.2.3:4", "--to=1:1", "TOWN"},
       "invalid argument '1.2.3:4' for '--from' (a point U:V, each number from 0 to 65536)"},
      {{"--operation=move-all", "--from=1", "--to=1:1", "TOWN"},
       "invalid argument '1' for '--from' (a point U:V, each number from 0 to 65536)"},
      {{"--operation=move-all", "--from=.:1", "--to=1:1", "TOWN"},
       "invalid argument '.:1' for '--from' (a point U:V, each number from 0 to 65536)"},
      {{"--operation=move-all", "--from= 1:2", "--to=1:1", "TOWN"},
       "invalid argument ' 1:2' for '--from' (a point U:V, each number from 0 to 65536)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // Starts empty for each row. No TOWN.SC1 is put there, so the refusal has to come from the
    // command line alone, and a file found afterwards can only be the program's work.
    scenery::testing::ScopedTempDir dir;
    scenery::testing::ChildRun run;
    run.directory = dir.path();
    run.arguments = c.arguments;
    scenery::testing::ChildOutcome outcome = scenery::testing::runChild(KELDRIN_PATH, run);
    // Status 2 is for a wrong command line; an edit that fails on the way gives 1, as the backup
    // tests expect.
    EXPECT_EQ(outcome.exitStatus, 2);
    // The whole of standard error is compared, not searched, so a second error line would fail the
    // row: one message per command line, even where several things are wrong.
    EXPECT_EQ(outcome.errors, std::string("KELDRIN: ") + c.error +
                                  "\nTry 'KELDRIN --help' for more information.\n");
    // Neither the editing screen nor a report may be started before the command line has been
    // accepted.
    EXPECT_EQ(outcome.screen, "");
    EXPECT_TRUE(dir.fileNames().empty());
  }
}

}  // namespace
}  // namespace keldrin
