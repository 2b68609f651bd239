// KELDRIN run without the screen, as a script runs it: the answers as
// options, on copies of the demo scenery.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace scenery::testing {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

// Every file under a folder by its name there, with its bytes.
using Snapshot = std::map<std::string, std::vector<std::uint8_t>>;

Snapshot snapshot(const ScopedTempDir& dir) {
  Snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), dir.path()).string()] = readFile(entry.path());
  return files;
}

ChildOutcome keldrin(const ScopedTempDir& dir, const Arguments& arguments,
                     const std::string& keys = "") {
  ChildRun run;
  run.directory = dir.path();
  run.arguments = arguments;
  run.keys = keys;
  return runChild(KELDRIN_PATH, run);
}

// TOWN.SC1 and FIELD.SC1, copies of the demo, and GROUP.CUT, its marked
// group copied by a run on the screen.
void writeDemoFiles(const ScopedTempDir& dir) {
  ScopedTempDir maker;
  fs::copy_file(DEMO_SCENERY_PATH, maker / "TOWN.SC1");
  ASSERT_EQ(keldrin(maker, {"TOWN"}, "CGROUP\nN\r").exitStatus, 0);
  fs::copy_file(maker / "GROUP.CUT", dir / "GROUP.CUT");
  fs::copy_file(DEMO_SCENERY_PATH, dir / "TOWN.SC1");
  fs::copy_file(DEMO_SCENERY_PATH, dir / "FIELD.SC1");
  fs::create_directory(dir / "sub.d");
}

// The same edit given as options and typed as keys at the questions.
struct Edit {
  const char* name;
  Arguments options;  // the scenery operand last
  const char* keys;
};

const Edit kEdits[] = {
    {"move", {"--operation=move", "TOWN"}, "MN\r"},
    {"move some sections and types",
     {"--operation=move", "--keep-markers", "--sections=roads,objects", "--types=ab", "TOWN"},
     "MY2456789CDEFGHIJKLMNOPQRSTUVWX\r"},
    {"move all, the centre too",
     {"--operation=move-all", "--keep-markers", "--move-centre", "TOWN"},
     "AY\rY"},
    {"move all", {"--operation=move-all", "--sections=1,9", "TOWN"}, "AN1245679\rN"},
    {"delete with a MAP file, SEE objects kept",
     {"--operation=delete", "--keep-markers", "--no-see-objects", "--map", "TOWN"},
     "DY0\rY"},
    {"delete trees",
     {"--operation=delete", "--sections=objects", "--types=TU", "TOWN"},
     "DN12456789ABCDEFGHIJKLMNOPQRSVWX\rN"},
    {"copy", {"--operation=copy", "--cut-file=GROUP", "--keep-markers", "TOWN"}, "CGROUP\nY\r"},
    {"copy to a new name", {"--operation=copy", "--cut-file=OTHER", "TOWN"}, "COTHER\nN\r"},
    {"copy to a name with its extension",
     {"--operation=copy", "--cut-file=sub.d/other.cut", "TOWN"},
     "Csub.d/other.cut\nN\r"},
    {"cut with a MAP file",
     {"--operation=cut", "--cut-file=GROUP", "--map", "TOWN"},
     "TGROUP\nN\rY"},
    {"paste with a MAP file",
     {"--operation=paste", "--cut-file=GROUP", "--map", "FIELD"},
     "PGROUP\nN\rY"},
    {"paste some sections",
     {"--operation=paste", "--cut-file=GROUP", "--keep-markers", "--sections=objects,4", "FIELD"},
     "PGROUP\nY2456789\rN"},
    {"reorder with a MAP file",
     {"--operation=reorder", "--sections=roads,objects", "--map", "TOWN"},
     "RN2456789\rY"},
    {"reorder", {"--operation=reorder", "--keep-markers", "TOWN"}, "RY\rN"},
};

Arguments scenery(const Edit& edit) {
  return {edit.options.back()};
}

Arguments withDryRun(Arguments options) {
  options.insert(options.begin(), "--dry-run");
  return options;
}

TEST(BatchRun, WritesWhatTheSameAnswersOnTheScreenWrite) {
  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.name);
    ScopedTempDir byOptions;
    ScopedTempDir byKeys;
    writeDemoFiles(byOptions);
    writeDemoFiles(byKeys);
    ChildOutcome batch = keldrin(byOptions, edit.options);
    ChildOutcome typed = keldrin(byKeys, scenery(edit), edit.keys);
    EXPECT_EQ(batch.exitStatus, 0) << batch.errors;
    // The demo's group holds no tree, which the run says.
    bool trees = std::string(edit.name) == "delete trees";
    EXPECT_EQ(batch.errors,
              trees ? "KELDRIN: TOWN.SC1: the group holds no record of the chosen sections and "
                      "types\n"
                    : "");
    EXPECT_EQ(typed.exitStatus, 0) << typed.errors;
    EXPECT_NE(snapshot(byOptions), Snapshot{});
    EXPECT_TRUE(snapshot(byOptions) == snapshot(byKeys));
    EXPECT_EQ(byOptions.fileNames(), byKeys.fileNames());
  }
}

// A dry run's summary in the words of the run that makes the edit.
std::string asIfMade(std::string summary) {
  for (auto [from, to] : {std::pair<std::string, std::string>{"Dry run: nothing written. ", ""},
                          {" would change by ", " changed by "},
                          {"\nFiles it would write: ", "\nFiles written: "}}) {
    std::size_t at = summary.find(from);
    if (at != std::string::npos) summary.replace(at, from.size(), to);
  }
  return summary;
}

// A dry run leaves every file as it was and creates none, and tells what
// the run then does, word for word.
TEST(BatchRun, DryRunWritesNothingAndTellsWhatTheRunDoes) {
  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.name);
    ScopedTempDir dir;
    writeDemoFiles(dir);
    const Snapshot before = snapshot(dir);
    ChildOutcome dryRun = keldrin(dir, withDryRun(edit.options));
    EXPECT_EQ(dryRun.exitStatus, 0) << dryRun.errors;
    EXPECT_TRUE(snapshot(dir) == before);
    ChildOutcome run = keldrin(dir, edit.options);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(dryRun.screen.rfind("Dry run: nothing written. ", 0), 0u) << dryRun.screen;
    EXPECT_EQ(asIfMade(dryRun.screen), run.screen);
    EXPECT_FALSE(snapshot(dir) == before);
  }
}

// With --diff a dry run tells, after its summary, what SCNLIST --diff
// tells of the backup and the new file once the run has made the edit;
// and still writes nothing.
TEST(BatchRun, DryRunDiffIsTheDiffOfTheRunsFiles) {
  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.name);
    ScopedTempDir dir;
    writeDemoFiles(dir);
    const Snapshot before = snapshot(dir);
    Arguments options = withDryRun(edit.options);
    options.insert(options.begin(), "--diff");
    ChildOutcome dryRun = keldrin(dir, options);
    ASSERT_EQ(dryRun.exitStatus, 0) << dryRun.errors;
    EXPECT_TRUE(snapshot(dir) == before);
    ChildOutcome plain = keldrin(dir, withDryRun(edit.options));
    ASSERT_EQ(keldrin(dir, edit.options).exitStatus, 0);
    const std::string name = edit.options.back();
    ChildRun lister;
    lister.directory = dir.path();
    lister.arguments = {"--diff", name + ".BAK", name + ".SC1"};
    ChildOutcome diff = runChild(SCNLIST_PATH, lister);
    EXPECT_LE(diff.exitStatus, 1) << diff.errors;
    // The same report, its two names those of the dry run.
    std::string names = "--- " + name + ".BAK\n+++ " + name + ".SC1\n";
    ASSERT_EQ(diff.screen.rfind(names, 0), 0u) << diff.screen;
    EXPECT_EQ(dryRun.screen, plain.screen + "--- " + name + ".SC1\n+++ " + name +
                                 ".SC1 as the edit would write it\n" +
                                 diff.screen.substr(names.size()));
  }
}

// The counts of one section line of the summary, by their words; none
// for "unchanged".
std::map<std::string, int> countsOf(const std::string& line) {
  std::map<std::string, int> counts;
  std::istringstream words(line.substr(line.find(": ") + 2));
  int count = 0;
  std::string word;
  while (words >> count >> word) counts[word.substr(0, word.find(','))] = count;
  return counts;
}

// Every record of the source ends one way, whatever the edit: the counts
// of a section but the pasted ones add up to the records the demo holds.
TEST(BatchRun, AccountsForEveryRecordOnce) {
  constexpr int kDemoRecords[] = {7, 2, 2, 3, 2, 1, 2, 4, 16};
  for (const Edit& edit : kEdits) {
    SCOPED_TRACE(edit.name);
    ScopedTempDir dir;
    writeDemoFiles(dir);
    ChildOutcome run = keldrin(dir, withDryRun(edit.options));
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    std::istringstream lines(run.screen);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    for (int records : kDemoRecords) {
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_LT(line.size(), 80u) << line;
      if (line.ends_with(": unchanged")) continue;
      std::map<std::string, int> counts = countsOf(line);
      counts.erase("pasted");
      int total = 0;
      for (const auto& [word, count] : counts) total += count;
      EXPECT_EQ(total, records) << line;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.rfind("Files it would write: ", 0), 0u) << line;
    EXPECT_FALSE(std::getline(lines, line));
  }
}

// One line per section with the counts that are not zero; the files
// written last.
TEST(BatchRun, TellsWhatBecameOfTheRecordsOfEachSection) {
  const struct {
    const char* name;
    Arguments options;
    const char* summary;
  } kCases[] = {
      {"move",
       {"--operation=move", "TOWN"},
       "TOWN.SC1 changed by Move:\n"
       "  Navaids: unchanged\n"
       "  Polygons: unchanged\n"
       "  Rivers: unchanged\n"
       "  Roads: 2 kept, 1 moved\n"
       "  Lines: unchanged\n"
       "  Runways: unchanged\n"
       "  Mountains: unchanged\n"
       "  Timing Gates: unchanged\n"
       "  Objects: 6 kept, 6 moved, 4 dropped\n"
       "Files written: TOWN.SC1, backup TOWN.BAK\n"},
      {"cut of the roads, dry run",
       {"--operation=cut", "--cut-file=GROUP", "--sections=4", "--keep-markers", "--map",
        "--dry-run", "TOWN"},
       "Dry run: nothing written. TOWN.SC1 would change by Cut:\n"
       "  Navaids: unchanged\n"
       "  Polygons: unchanged\n"
       "  Rivers: unchanged\n"
       "  Roads: 2 kept, 1 cut\n"
       "  Lines: unchanged\n"
       "  Runways: unchanged\n"
       "  Mountains: unchanged\n"
       "  Timing Gates: unchanged\n"
       "  Objects: unchanged\n"
       "Files it would write: TOWN.SC1, backup TOWN.BAK, CUT file GROUP.CUT, MAP file "
       "TOWN.MAP\n"},
      // The group is cut by the first pass and pasted back by the second:
      // moved to the top of its section.
      {"reorder of the roads",
       {"--operation=reorder", "--sections=4", "--keep-markers", "TOWN"},
       "TOWN.SC1 changed by Reorder:\n"
       "  Navaids: unchanged\n"
       "  Polygons: unchanged\n"
       "  Rivers: unchanged\n"
       "  Roads: 2 kept, 1 moved\n"
       "  Lines: unchanged\n"
       "  Runways: unchanged\n"
       "  Mountains: unchanged\n"
       "  Timing Gates: unchanged\n"
       "  Objects: unchanged\n"
       "Files written: TOWN.SC1, backup TOWN.BAK\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    writeDemoFiles(dir);
    ChildOutcome run = keldrin(dir, c.options);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.screen, c.summary);
  }
}

// A failure is told on standard error in the words of the screen, the
// files stay as they were, a dry run fails alike.
TEST(BatchRun, AFailureIsToldAndChangesNothing) {
  const struct {
    const char* name;
    Arguments options;
    const char* error;
  } kCases[] = {
      {"no such scenery",
       {"--operation=move", "NOWHERE"},
       "KELDRIN: Unable to open source file NOWHERE.SC1 : No such file or directory\n"},
      {"no such CUT file",
       {"--operation=paste", "--cut-file=NONE", "FIELD"},
       "KELDRIN: Unable to open CUT file NONE.CUT : No such file or directory\n"},
  };
  for (const auto& c : kCases) {
    for (bool dryRun : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (dryRun ? ", dry run" : ""));
      ScopedTempDir dir;
      writeDemoFiles(dir);
      const Snapshot before = snapshot(dir);
      ChildOutcome run = keldrin(dir, dryRun ? withDryRun(c.options) : c.options);
      EXPECT_EQ(run.exitStatus, 1);
      EXPECT_EQ(run.errors, c.error);
      EXPECT_EQ(run.screen, "");
      EXPECT_TRUE(snapshot(dir) == before);
    }
  }
}

// On one line, a failure's text and the system's reason are kept apart as
// in the other messages, whatever the text ends with.
TEST(BatchRun, AFailureAndItsReasonAreSeparated) {
  ScopedTempDir dir;
  writeDemoFiles(dir);
  writeFile(dir / "SHORT.SC1", std::vector<std::uint8_t>{1, 2});
  ChildRun tooLarge;
  tooLarge.directory = dir.path();
  tooLarge.arguments = {"--operation=move", "TOWN"};
  tooLarge.fileSizeLimit = 1000;
  EXPECT_EQ(runChild(KELDRIN_PATH, tooLarge).errors,
            "KELDRIN: Unable to write output file TOWN.SC1, Line 3180 : File too large\n");
  EXPECT_EQ(keldrin(dir, {"--operation=move", "SHORT"}).errors,
            "KELDRIN: Line 2609, Unable to read source file SHORT.SC1: Unexpected end of file\n");
}

// A standard output that fails. Closed at the start, nothing is begun.
// Failing after the edit (a full device, a pipe whose reader is gone), the
// loss is told on standard error with what was made, and the status stays
// that of the edit: a script that retried a "failed" move would move twice,
// one that retried an undo would put the edit back. A dry run's summary is
// all it makes, so losing it fails the run.
TEST(BatchRun, AFailingStandardOutputIsToldAndNeverMisreportsTheEdit) {
  enum class Output { Shut, Full, PipeClosed };
  const struct {
    const char* name;
    Output output;
    const char* reason;
  } kOutputs[] = {{"closed", Output::Shut, ""},
                  {"full device", Output::Full, "No space left on device"},
                  {"pipe closed early", Output::PipeClosed, "Broken pipe"}};
  const struct {
    const char* name;
    Arguments arguments;
    const char* what;  // the text lost
    const char* made;  // what the loss adds; empty when nothing was made
  } kRuns[] = {{"edit", {"--operation=move", "TOWN"}, "the summary", " (the edit is made)"},
               {"dry run", {"--operation=move", "--dry-run", "TOWN"}, "the summary", ""},
               {"undo", {"--undo", "TOWN"}, "the outcome", " (the files are exchanged)"}};
  for (const auto& output : kOutputs) {
    for (const auto& r : kRuns) {
      SCOPED_TRACE(std::string(output.name) + ", " + r.name);
      ScopedTempDir dir;
      writeDemoFiles(dir);
      if (std::string(r.name) == "undo") {
        ASSERT_EQ(keldrin(dir, {"--operation=move-all", "TOWN"}).exitStatus, 0);
      }
      const Snapshot before = snapshot(dir);
      ChildRun run;
      run.directory = dir.path();
      run.arguments = r.arguments;
      run.screenShut = output.output == Output::Shut;
      run.screenFull = output.output == Output::Full;
      run.screenClosed = output.output == Output::PipeClosed;
      ChildOutcome outcome = runChild(KELDRIN_PATH, run);
      const bool made = output.output != Output::Shut && *r.made != '\0';
      if (output.output == Output::Shut) {
        EXPECT_EQ(outcome.errors, "KELDRIN: standard output is closed; nothing changed\n");
      } else {
        EXPECT_EQ(outcome.errors, std::string("KELDRIN: cannot write ") + r.what + ": " +
                                      output.reason + r.made + "\n");
      }
      EXPECT_EQ(outcome.exitStatus, made ? 0 : 1);
      EXPECT_EQ(snapshot(dir) == before, !made);
    }
  }
}

// An edit, then --undo twice: the file before the edit, then the edit.
TEST(BatchRun, UndoTwiceRestoresTheEditedFile) {
  ScopedTempDir dir;
  writeDemoFiles(dir);
  const std::vector<std::uint8_t> before = readFile(dir / "TOWN.SC1");
  ASSERT_EQ(keldrin(dir, {"--operation=move-all", "TOWN"}).exitStatus, 0);
  const std::vector<std::uint8_t> edited = readFile(dir / "TOWN.SC1");
  ASSERT_NE(edited, before);

  ChildOutcome undo = keldrin(dir, {"--undo", "TOWN"});
  EXPECT_EQ(undo.exitStatus, 0) << undo.errors;
  EXPECT_EQ(undo.screen, "TOWN.SC1 and TOWN.BAK exchanged\n");
  EXPECT_EQ(readFile(dir / "TOWN.SC1"), before);
  EXPECT_EQ(readFile(dir / "TOWN.BAK"), edited);
  EXPECT_EQ(keldrin(dir, {"--undo", "TOWN.SC1"}).exitStatus, 0);
  EXPECT_EQ(readFile(dir / "TOWN.SC1"), edited);
  EXPECT_EQ(readFile(dir / "TOWN.BAK"), before);
}

}  // namespace
}  // namespace scenery::testing
