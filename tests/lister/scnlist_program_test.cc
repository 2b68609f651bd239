// End-to-end runs of the SCNLIST executable: its options, its prompt on a
// pipe, the file name rules and the final check of standard output.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "builders/scenery_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace lister {
namespace {

using scenery::testing::ScopedTempDir;

// What one run left behind. The status stays -1 when the program did not exit by itself, for
// example when a signal ended it, and the output stays empty when the caller sent it to a path of
// its own.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps the text in single quotes, where the shell takes each character literally, so a backslash
// as in ..\TEST reaches the program unchanged. A single quote has to close the quotes, stand
// escaped and open them again: it's becomes 'it'\''s'. Empty text becomes '', which still counts
// as an argument.
std::string shellQuoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

// Runs SCNLIST in `dir` with `arguments`, `input` written to its standard
// input through a pipe; its standard output goes to `outPath` (a file in
// `dir` unless given).
ProgramRun runScnlist(const ScopedTempDir& dir, const std::vector<std::string>& arguments,
                      const std::string& input = "", std::string outPath = "") {
  std::string errPath = (dir / "stderr.txt").string();
  // Decided before the default path is filled in, since afterwards the two cases look alike. A
  // path from the caller may be a device such as /dev/full, so it is not read back.
  bool outToFile = outPath.empty();
  if (outToFile) outPath = (dir / "stdout.txt").string();
  // The cd makes relative file names resolve inside the test's directory. The exec puts the
  // program in the shell's place, so the status collected below is the program's own, death by a
  // signal included.
  std::string command =
      "cd " + shellQuoted(dir.path().string()) + " && exec " + shellQuoted(SCNLIST_PATH);
  for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
  command += " >" + shellQuoted(outPath) + " 2>" + shellQuoted(errPath);

  // Only standard input is a pipe. Both outputs go to files, so the program can write any amount
  // without waiting for the test to read it.
  FILE* pipe = popen(command.c_str(), "w");
  if (pipe == nullptr) throw std::runtime_error("popen failed");
  // A program that ends without reading its input must not end the test.
  struct sigaction ignore {
  }, previous{};
  // Set after popen on purpose: an ignored signal stays ignored across exec, so setting it earlier
  // would change how the program under test meets a broken pipe.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  fwrite(input.data(), 1, input.size(), pipe);
  // Short input may sit in the stream's buffer until this call flushes it, so SIGPIPE must still
  // be ignored here. Closing also gives the program its end of input, and waiting for its exit
  // means both files are complete before they are read.
  int status = pclose(pipe);
  sigaction(SIGPIPE, &previous, nullptr);

  ProgramRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (outToFile) run.out = scenery::testing::readText(outPath);
  run.err = scenery::testing::readText(errPath);
  return run;
}

// Writes a scenery file whose description equals its name, which is why the listings expected
// below show the name twice, as in "File: A.SC1 : A.SC1". Parent directories are made first for
// names such as dir.d/TOWN.SC1.
void writeScenery(const ScopedTempDir& dir, const std::string& name) {
  std::filesystem::create_directories((dir / name).parent_path());
  scenery::testing::writeFile(dir / name,
                              scenery::testing::SceneryBuilder().description(name).build());
}

TEST(ScnlistProgram, PrintsHelpAndVersion) {
  ScopedTempDir dir;
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    ProgramRun run = runScnlist(dir, {option});
    EXPECT_EQ(run.status, 0);
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test. The same form is used throughout these tests.
    EXPECT_EQ(run.out.rfind("Usage: SCNLIST [OPTION]... [FILE]...\n", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  ProgramRun run = runScnlist(dir, {"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "SCNLIST (scenery-tools) 1.9.0\nCopyright 2026 scenery-tools maintainers\n"
            "License MIT: <https://opensource.org/licenses/MIT>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
  EXPECT_EQ(run.err, "");
}

// The cases fix when .SC1 is added: TEST has no dot and gets it, TEST.DAT keeps its own ending.
// Dots before the last slash do not count, so dir.d/TOWN becomes dir.d/TOWN.SC1, while a backslash
// is no separator here and the dots of ..\TEST leave that name as it is.
TEST(ScnlistProgram, OpensTheFileTheNameRulesGive) {
  static const struct {
    const char* argument;
    const char* opened;
  } kCases[] = {
      {"TEST", "TEST.SC1"},     {"TEST.DAT", "TEST.DAT"},
      {"..\\TEST", "..\\TEST"}, {"NORTHFIELD_AB", "NORTHFIELD_AB.SC1"},
      {"./DEMO", "./DEMO.SC1"}, {"dir.d/TOWN", "dir.d/TOWN.SC1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.argument);
    // A new directory for each case holds only the expected file, so a name completed in another
    // way finds nothing to open.
    ScopedTempDir dir;
    writeScenery(dir, c.opened);
    ProgramRun run = runScnlist(dir, {c.argument});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(std::string("\nFile: ") + c.opened + " : " + c.opened + "\n", 0), 0u)
        << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// Wrong usage gives status 2 and prints nothing on standard output, even when a file that could be
// listed comes before the bad option. Status 1 is for a file that fails, as in the last case,
// where -- turns --help into a file name.
TEST(ScnlistProgram, ReadsOptionsBeforeOpeningAnything) {
  static const std::string kTry = "Try 'SCNLIST --help' for more information.\n";
  static const struct {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;  // its start
    std::string err;
  } kCases[] = {
      {"unknown short option", {"-x"}, 2, "", "SCNLIST: unknown option '-x'\n" + kTry},
      {"unknown long option first",
       {"--bogus", "TEST"},
       2,
       "",
       "SCNLIST: unknown option '--bogus'\n" + kTry},
      {"unknown option after a file",
       {"TEST", "--bogus"},
       2,
       "",
       "SCNLIST: unknown option '--bogus'\n" + kTry},
      {"help after a file", {"TEST", "--help"}, 0, "Usage: SCNLIST", ""},
      {"--svg with --json",
       {"--svg", "TEST", "--json"},
       2,
       "",
       "SCNLIST: options '--svg' and '--json' cannot be combined\n" + kTry},
      {"--svg with two files",
       {"--svg", "TEST", "TEST"},
       2,
       "",
       "SCNLIST: option '--svg' draws one file, not 2\n" + kTry},
      {"--check with --json",
       {"--check", "--json", "TEST"},
       2,
       "",
       "SCNLIST: options '--check' and '--json' cannot be combined\n" + kTry},
      {"--check twice", {"--check", "TEST", "--check"}, 0, "TEST.SC1: ", ""},
      {"an option given a value",
       {"--check=yes", "TEST"},
       2,
       "",
       "SCNLIST: option '--check' doesn't allow an argument\n" + kTry},
      {"short options together", {"-hx"}, 2, "", "SCNLIST: unknown option '-x'\n" + kTry},
      {"a group given as numbers for the listing",
       {"--rectangle=1:1,2:2", "TEST"},
       2,
       "",
       "SCNLIST: options '--rectangle', '--from', '--to' and '--key-point' need '--check', "
       "'--json' or '--svg'\n" +
           kTry},
      {"a rectangle of one corner",
       {"--check", "--rectangle=1:1", "TEST"},
       2,
       "",
       "SCNLIST: invalid argument '1:1' for '--rectangle' (two corners U1:V1,U2:V2, each number "
       "from 0 to 65536)\n" +
           kTry},
      {"a point past the range",
       {"--json", "--key-point=65537:1", "TEST"},
       2,
       "",
       "SCNLIST: invalid argument '65537:1' for '--key-point' (a point U:V, each number from 0 "
       "to 65536)\n" +
           kTry},
      {"a group given as numbers", {"--check", "--from=1:1", "TEST"}, 0, "TEST.SC1: ", ""},
      {"-- before an odd name", {"--", "-odd"}, 0, "\nFile: -odd.SC1 : -odd.SC1\n", ""},
      {"-- before an option's name",
       {"--", "--help"},
       1,
       "",
       "Unable to open source file --help.SC1 : No such file or directory\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    // Both files exist in every case, so a status of 2 comes from the arguments and not from a
    // file that could not be found.
    writeScenery(dir, "TEST.SC1");
    writeScenery(dir, "-odd.SC1");
    ProgramRun run = runScnlist(dir, c.arguments);
    EXPECT_EQ(run.status, c.status);
    // Compares only as many characters as the case gives, but at least one. For an empty
    // expectation a length of 0 would match any output; taking one character makes the check fail
    // as soon as anything was printed.
    EXPECT_EQ(run.out.substr(0, std::max<std::size_t>(c.out.size(), 1)), c.out) << run.out;
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(ScnlistProgram, ListsSeveralFilesInTurn) {
  ScopedTempDir dir;
  writeScenery(dir, "A.SC1");
  writeScenery(dir, "B.SC1");
  // The missing file stands in the middle to show that the run goes on to B and still remembers
  // the failure in its exit status.
  ProgramRun run = runScnlist(dir, {"A", "NOPE", "B"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Unable to open source file NOPE.SC1 : No such file or directory\n");
  std::size_t first = run.out.find("\nFile: A.SC1 : A.SC1\n");
  std::size_t second = run.out.find("\nFile: B.SC1 : B.SC1\n");
  EXPECT_EQ(first, 0u) << run.out;
  EXPECT_NE(second, std::string::npos) << run.out;
  // The same two files without the missing one give 0, so the 1 above came from NOPE.
  EXPECT_EQ(runScnlist(dir, {"A", "B"}).status, 0);
}

TEST(ScnlistProgram, ChecksSeveralFilesInTurn) {
  ScopedTempDir dir;
  writeScenery(dir, "A.SC1");
  // B is cut to its first 80 bytes, so it opens but is structurally damaged, while A is whole at
  // 82 bytes.
  scenery::testing::writeFile(
      dir / "B.SC1", scenery::testing::truncatedAt(scenery::testing::SceneryBuilder().build(), 80));
  ProgramRun check = runScnlist(dir, {"--check", "NOPE", "A", "B"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.err, "Unable to open source file NOPE.SC1 : No such file or directory\n");
  // The report on A must be the very first output: the missing file named before it leaves no text
  // or blank line on standard output.
  EXPECT_EQ(check.out.find("A.SC1: 82 bytes, 0 records, no structural problem\n"), 0u) << check.out;
  // The two newlines before the name require an empty line between one report and the next.
  EXPECT_NE(check.out.find("\n\nB.SC1: 80 bytes, 0 records, 3 structural problems\n"),
            std::string::npos)
      << check.out;
  EXPECT_EQ(runScnlist(dir, {"--check", "A", "A"}).status, 0);

  // One line per argument, a file that cannot be opened included.
  ProgramRun json = runScnlist(dir, {"--json", "A", "NOPE", "B", "NOPE"});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.err,
            "Unable to open source file NOPE.SC1 : No such file or directory\n"
            "Unable to open source file NOPE.SC1 : No such file or directory\n");
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 4) << json.out;
  EXPECT_EQ(json.out.find("{\"file\":\"A.SC1\",\"size\":82,"), 0u) << json.out;
  // The leading newline ends the line before, so a match has to be a whole line. It is looked for
  // directly before B's line and again at the very end, matching the two places NOPE has among the
  // arguments.
  const std::string missing = "\n{\"file\":\"NOPE.SC1\",\"error\":\"No such file or directory\"}\n";
  EXPECT_NE(json.out.find(missing + "{\"file\":\"B.SC1\","), std::string::npos) << json.out;
  EXPECT_EQ(json.out.substr(json.out.size() - missing.size()), missing) << json.out;
}

// A dash is shown as it stands, without .SC1, in the listing, the check and the JSON. The input is
// written by its length, so zero bytes in the scenery do not cut it short, and the size of 1332
// bytes shows that all of it arrived.
TEST(ScnlistProgram, ReadsStandardInputForADash) {
  ScopedTempDir dir;
  std::string scenery = scenery::testing::readText(DEMO_SCENERY_PATH);
  ProgramRun listing = runScnlist(dir, {"-"}, scenery);
  EXPECT_EQ(listing.status, 0) << listing.err;
  EXPECT_EQ(listing.out.rfind("\nFile: - : Millbrook town and airfield\n", 0), 0u) << listing.out;
  EXPECT_NE(listing.out.find("[9] Objects:\n[   1] Loc = "), std::string::npos) << listing.out;

  ProgramRun check = runScnlist(dir, {"--check", "-"}, scenery);
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out.rfind("-: 1332 bytes, ", 0), 0u) << check.out;
  EXPECT_EQ(runScnlist(dir, {"--json", "-"}, scenery).out.rfind("{\"file\":\"-\",", 0), 0u);

  // Input with nothing in it counts as a failed read, with a message different from the one for a
  // file that cannot be opened.
  ProgramRun empty = runScnlist(dir, {"-"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "\nRead Failed to -: Unexpected end of file\n");
}

// Markers past damage in the Objects section are not seen: every report of
// markers names the damage, not missing markers.
TEST(ScnlistProgram, NamesADamagedObjectsSectionWhereMarkersAreReported) {
  ScopedTempDir dir;
  // The file ends after 100 bytes, yet the reports name offset 24 as the place of the damage.
  scenery::testing::writeFile(
      dir / "CUT.SC1",
      scenery::testing::truncatedAt(scenery::testing::readFile(DEMO_SCENERY_PATH), 100));
  ProgramRun check = runScnlist(dir, {"--check", "CUT"});
  EXPECT_EQ(check.status, 1);
  for (const char* line :
       {"  unknown: the Objects section is damaged at offset 24\n",
        "  Move      not possible: the Objects section is damaged at offset 24\n",
        "  Paste     not possible: the Objects section is damaged at offset 24\n"}) {
    EXPECT_NE(check.out.find(line), std::string::npos) << line << check.out;
  }
  // One occurrence of this word anywhere fails the test, even if the lines expected above are all
  // there.
  EXPECT_EQ(check.out.find("locate"), std::string::npos) << check.out;
  ProgramRun svg = runScnlist(dir, {"--svg", "CUT"});
  EXPECT_EQ(svg.status, 1);
  // The closing "<" begins the next tag, so the drawing's message must end right after the offset.
  // The drawing is still written although the status is 1.
  EXPECT_NE(svg.out.find("no group: the Objects section is damaged at offset 24<"),
            std::string::npos);
}

// The name is the first word of the input: blanks, tabs and empty lines before it are skipped, and
// the rest of the line is ignored. The rule for adding .SC1 applies as it does to arguments, and a
// name of 16 letters is kept whole.
TEST(ScnlistProgram, AsksForTheNameWithoutAnArgument) {
  static const struct {
    const char* input;
    const char* opened;
  } kCases[] = {
      {"  TEST\n", "TEST.SC1"},
      {"TEST.DAT more words\n", "TEST.DAT"},
      {"\n\tABCDEFGHIJKLMNOP\n", "ABCDEFGHIJKLMNOP.SC1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    ScopedTempDir dir;
    writeScenery(dir, c.opened);
    ProgramRun run = runScnlist(dir, {}, c.input);
    EXPECT_EQ(run.status, 0) << run.err;
    // The prompt goes to standard error, which leaves standard output with nothing but the
    // listing.
    EXPECT_EQ(run.err, "\nEnter Scenery file name:");
    EXPECT_EQ(run.out.rfind(std::string("\nFile: ") + c.opened + " : ", 0), 0u) << run.out;
  }
}

TEST(ScnlistProgram, EndOfInputAtThePromptFails) {
  ScopedTempDir dir;
  // Input of blanks and newlines only is treated like no input at all: the program reads on to the
  // end and then fails with status 1.
  for (const char* input : {"", " \n\n"}) {
    SCOPED_TRACE(input);
    ProgramRun run = runScnlist(dir, {}, input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "\nEnter Scenery file name:\nSCNLIST: no scenery file name given (end of input)\n");
  }
}

TEST(ScnlistProgram, FailsWhenTheFileCannotBeOpened) {
  ScopedTempDir dir;
  ProgramRun run = runScnlist(dir, {"NOPE"});
  EXPECT_EQ(run.status, 1);
  // Nothing may be printed for a file that did not open, not even the heading.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Unable to open source file NOPE.SC1 : No such file or directory\n");
}

TEST(ScnlistProgram, FailsWhenTheListingCannotBeWritten) {
  ScopedTempDir dir;
  writeScenery(dir, "TEST.SC1");
  static const struct {
    const char* argument;
    const char* what;
  } kCases[] = {{"TEST", "the listing"}, {"--version", "the version"}, {"--help", "the help"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.argument);
    // Each write to /dev/full fails for lack of space. Buffered output may meet that error only
    // when it is flushed, so a program that did not check at the end would still report success.
    ProgramRun run = runScnlist(dir, {c.argument}, "", "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              std::string("SCNLIST: cannot write ") + c.what + ": No space left on device\n");
  }
}

// A listing that cannot reach standard output fails: closed at the start,
// on a full device, or into a pipe whose reader is gone (which, unless the
// caller ignores SIGPIPE, ends the program by that signal as it ends cat).
TEST(ScnlistProgram, AFailingStandardOutputFails) {
  ScopedTempDir dir;
  writeScenery(dir, "TEST.SC1");
  const struct {
    const char* name;
    // Exactly one of these is set in each case, and each gives standard output a different way to
    // fail.
    bool shut, full, pipeClosed;
    const char* reason;
  } kCases[] = {{"closed", true, false, false, "Bad file descriptor"},
                {"full device", false, true, false, "No space left on device"},
                {"pipe closed early", false, false, true, "Broken pipe"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    scenery::testing::ChildRun run;
    run.directory = dir.path();
    run.arguments = {"TEST"};
    run.screenShut = c.shut;
    run.screenFull = c.full;
    run.screenClosed = c.pipeClosed;
    scenery::testing::ChildOutcome outcome = scenery::testing::runChild(SCNLIST_PATH, run);
    // Death by SIGPIPE is accepted for the closed pipe alone. If the signal is ignored, the write
    // fails instead and the checks below apply, with "Broken pipe" as the reason.
    if (c.pipeClosed && outcome.signal == SIGPIPE) continue;
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.errors, std::string("SCNLIST: cannot write the listing: ") + c.reason + "\n");
  }
}

TEST(ScnlistProgram, DemoSceneryIsWhatMakeDemoWrites) {
  ScopedTempDir dir;
  std::filesystem::path made = dir / "DEMO.SC1";
  std::string command = shellQuoted(MAKE_DEMO_PATH) + " " + shellQuoted(made.string());
  // Stops the test here if the generator fails, since the comparison below needs the file it
  // writes.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(scenery::testing::readFile(made), scenery::testing::readFile(DEMO_SCENERY_PATH))
      << "examples/DEMO.SC1 is out of date: run make_demo examples/DEMO.SC1";
  // The fresh file must also list without an error, found through the name DEMO with .SC1 added.
  ProgramRun run = runScnlist(dir, {"DEMO"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace lister
