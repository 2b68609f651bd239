// Every write and read of a run made to fail, through the real program
// (a destination, CUT or MAP file on a full disk or one that cannot be
// opened, a file size limit in the child, truncated inputs) and in-process
// (each single write of each output failing): the run ends with status 1
// and the message of the failing site, the scenery file stays as it was,
// and only the files that a failed run keeps are left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scenery/byte_order.h"
#include "scenery/record_stream.h"
#include "tests/reliability/town.h"
#include "tests/support/child_process.h"
#include "tests/support/editor_harness.h"
#include "tests/support/temp_dir.h"

namespace scenery::testing {
namespace {

using Names = std::set<std::string>;

std::string formatted(const char* form, const std::string& name, int site) {
  char text[160];
  std::snprintf(text, sizeof text, form, name.c_str(), site);
  return text;
}

std::string readFailure(const std::string& name, int site, bool cut) {
  const char* form = cut ? "Line %2$d, Unable to read CUT file %1$s:"
                         : "Line %2$d, Unable to read source file %1$s:";
  return formatted(form, name, site);
}

// The end of a screen output, where the last message stands.
std::string screenTail(const std::string& screen) {
  return screen.substr(screen.size() > 300 ? screen.size() - 300 : 0);
}

// The scenery file (and a Paste's CUT file) in a fresh directory.
void prepare(const ScopedTempDir& dir, const Operation& op, const ByteVector& scenery,
             const ByteVector& cut = cutFile()) {
  writeFile(dir / "TOWN.SC1", scenery);
  if (op.key == 'P') writeFile(dir / "GROUP.CUT", cut);
}

// What a run that did not finish leaves: the scenery file as it was, a
// Paste's CUT file as it was, and only the files named besides them.
void expectUntouched(const ScopedTempDir& dir, const Operation& op, const ByteVector& scenery,
                     Names alsoLeft, const ByteVector& cut = cutFile()) {
  EXPECT_EQ(readFile(dir / "TOWN.SC1"), scenery) << "the scenery file changed";
  alsoLeft.insert("TOWN.SC1");
  if (op.key == 'P') {
    EXPECT_EQ(readFile(dir / "GROUP.CUT"), cut) << "the pasted CUT file changed";
    alsoLeft.insert("GROUP.CUT");
  }
  EXPECT_EQ(filesIn(dir.path()), alsoLeft);
}

void expectCleanExit(const ChildOutcome& outcome) {
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.errors.find("Sanitizer"), std::string::npos) << outcome.errors;
  EXPECT_EQ(outcome.errors.find("runtime error"), std::string::npos) << outcome.errors;
}

ChildOutcome runKeldrin(const ScopedTempDir& dir, const Operation& op, bool map,
                        std::optional<rlim_t> fileSizeLimit = std::nullopt) {
  ChildOutcome outcome =
      runChild(KELDRIN_PATH, {dir.path(), {"TOWN"}, keysFor(op, map), fileSizeLimit});
  expectCleanExit(outcome);
  return outcome;
}

// --- Write failures through the program ------------------------------------

// An output on a full disk: the writes are buffered, so the failure shows
// when the final header is written after the flush.
static const struct {
  const char* name;
  const char* file;
  const char* operations;
  const char* message;
} kFullDiskCases[] = {
    {"Destination", "TOWN.SC1", "MADCTPR", "Unable to write output file TOWN.SC1, Line 3180"},
    {"CutFile", "GROUP.CUT", "CT", "Unable to write to GROUP.CUT, Line 3047"},
    {"TemporaryCutFile", "unnamed", "R", "Unable to write to KELDRIN.$$$, Line 3047"},
    {"MapFile", "TOWN.MAP", "DTPR", "Unable to write to Map file TOWN.MAP, Line 3216"},
};

TEST(WriteFailure, FileOnAFullDiskAbandonsTheRun) {
  for (const auto& c : kFullDiskCases) {
    for (const char* key = c.operations; *key != '\0'; ++key) {
      const Operation& op = operation(*key);
      SCOPED_TRACE(std::string(c.name) + " under " + op.name);
      EditorHarness editor;
      prepare(editor.dir(), op, town());
      editor.fileSystem().setUnbuffered(false);
      Fault full = Fault::failing(FileCall::Write, c.file, 0, ENOSPC);
      full.onward = true;
      editor.fileSystem().add(full);
      EditorOutcome outcome = editor.run({"TOWN"}, keysFor(op, true));
      EXPECT_EQ(outcome.status, 1);
      EXPECT_NE(outcome.screen.find(c.message), std::string::npos) << screenTail(outcome.screen);
      EXPECT_EQ(outcome.errorOutput, "No space left on device\n");
      expectUntouched(editor.dir(), op, town(), {});
    }
  }
}

// The source is read through one buffer, so only a file larger than it
// is ever sought in: such a seek failing ends the run with its cause
// instead of reading records from wherever the file stood.
TEST(ReadFailure, FailedSeekInTheSourceEndsTheRun) {
  const Operation& op = operation('M');
  const ByteVector scenery = town(260);
  ASSERT_GT(scenery.size(), 16384u);
  EditorHarness editor;
  prepare(editor.dir(), op, scenery);
  editor.fileSystem().add(Fault::failing(FileCall::Seek, "TOWN.SC1", 0, EINVAL));
  EditorOutcome outcome = editor.run({"TOWN"}, keysFor(op, false));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.screen.find("Unable to read source file TOWN.SC1:"), std::string::npos)
      << screenTail(outcome.screen);
  EXPECT_EQ(outcome.errorOutput, "Invalid argument\n");
  expectUntouched(editor.dir(), op, scenery, {});
}

// A MAP file that cannot be opened ends the run at once with nothing left:
// the destination and a CUT file being written are removed.
TEST(WriteFailure, MapFileThatCannotBeOpenedEndsTheRun) {
  for (char key : std::string("DTPR")) {
    const Operation& op = operation(key);
    SCOPED_TRACE(op.name);
    ScopedTempDir dir;
    prepare(dir, op, town());
    std::filesystem::create_directory(dir / "TOWN.MAP");
    ChildOutcome outcome = runKeldrin(dir, op, true);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.screen.find("Unable to open MAP file TOWN.MAP : "), std::string::npos);
    expectUntouched(dir, op, town(), {"TOWN.MAP"});
  }
}

// The old backup cannot be replaced (it is a directory with a file in it):
// the commit stops before the scenery file is replaced, the CUT and MAP
// files it had put in place go back, and nothing of the run is left.
TEST(WriteFailure, BackupThatCannotBeReplacedChangesNothing) {
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    ScopedTempDir finished;
    prepare(finished, op, town());
    ASSERT_EQ(runKeldrin(finished, op, false).exitStatus, 0);
    ScopedTempDir dir;
    prepare(dir, op, town());
    std::filesystem::create_directory(dir / "TOWN.BAK");
    writeFile(dir / "TOWN.BAK" / "KEEP", {1});
    ChildOutcome outcome = runKeldrin(dir, op, false);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.screen.find("Unable to keep the backup TOWN.BAK : "), std::string::npos)
        << screenTail(outcome.screen);
    EXPECT_EQ(readFile(dir / "TOWN.BAK" / "KEEP"), ByteVector{1});
    expectUntouched(dir, op, town(), {"TOWN.BAK"});
  }
}

// A screen that cannot be written (standard output a pipe nobody reads any
// more): SIGPIPE's default action would end the editor at its next screen
// write with its temporary left behind. The run either finishes or is abandoned
// cleanly.
TEST(WriteFailure, ScreenThatCannotBeWrittenEndsTheRunCleanly) {
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    ScopedTempDir dir;
    prepare(dir, op, town());
    ChildRun run{dir.path(), {"TOWN"}, keysFor(op, false), std::nullopt, false, true};
    ChildOutcome outcome = runChild(KELDRIN_PATH, run);
    EXPECT_EQ(outcome.signal, 0);
    if (outcome.exitStatus == 0) {
      EXPECT_EQ(readFile(dir / "TOWN.BAK"), town());
    } else {
      EXPECT_EQ(outcome.exitStatus, 1);
      expectUntouched(dir, op, town(), {});
    }
  }
}

// Under a shell's file size limit SIGXFSZ keeps its default action unless
// the editor ignores it: then the write past the limit fails with EFBIG and
// the run's outputs remove their partial temporaries.
TEST(WriteFailure, FileSizeLimitWithItsSignalAbandonsTheRun) {
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    ScopedTempDir dir;
    prepare(dir, op, town());
    ChildRun run{dir.path(), {"TOWN"}, keysFor(op, false), 100, true};
    ChildOutcome outcome = runChild(KELDRIN_PATH, run);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitStatus, 1);
    expectUntouched(dir, op, town(), {});
  }
}

// Sizes of the files a finished run writes, from one run without a limit.
struct WrittenSizes {
  std::size_t destination = 0;   // the new scenery file
  std::size_t intermediate = 0;  // Reorder: the first pass's output
};

WrittenSizes writtenSizes(const Operation& op, const ByteVector& scenery) {
  ScopedTempDir dir;
  prepare(dir, op, scenery);
  ChildOutcome outcome = runKeldrin(dir, op, false);
  EXPECT_EQ(outcome.exitStatus, 0) << screenTail(outcome.screen);
  WrittenSizes sizes;
  sizes.destination = readFile(dir / "TOWN.SC1").size();
  // The first pass of a Reorder writes the file without the group; the
  // group goes to the temporary cut file.
  if (op.key == 'R') {
    ScopedTempDir cutDir;
    prepare(cutDir, operation('D'), scenery);
    ChildOutcome deleted = runKeldrin(cutDir, operation('D'), false);
    EXPECT_EQ(deleted.exitStatus, 0);
    sizes.intermediate = readFile(cutDir / "TOWN.SC1").size();
  }
  return sizes;
}

// The write failure messages of the destination and of the operation's
// CUT file, with each of their sites.
std::vector<std::string> writeFailureMessages(const Operation& op) {
  std::vector<std::string> messages;
  for (int site : {3180, 3127, 3250, 3154})
    messages.push_back(formatted("Unable to write output file %s, Line %d", "TOWN.SC1", site));
  if (op.key == 'C' || op.key == 'T' || op.key == 'R')
    for (int site : {3047, 3021, 3073, 3100})
      messages.push_back(formatted("Unable to write to %s, Line %d", cutFileName(op), site));
  return messages;
}

// RLIMIT_FSIZE in the child makes the write that passes byte N fail with
// EFBIG. Which write meets it depends on how much the outputs buffer (a
// whole scenery file, so mostly the final one): the destination's or a
// CUT file's, whichever is written out first; the run ends at its site.
TEST(WriteFailure, FileSizeLimitFailsTheWritePastIt) {
  const ByteVector scenery = town(260);
  ASSERT_GT(scenery.size(), 16384u);
  for (const Operation& op : kOperations) {
    WrittenSizes sizes = writtenSizes(op, scenery);
    std::vector<rlim_t> limits = {0, 1, 41, 42, 72, 73, 8191, 8192, 8193, 16385};
    limits.push_back(sizes.destination - 1);
    if (op.key == 'R') limits.push_back((sizes.intermediate + sizes.destination) / 2);
    for (rlim_t limit : limits) {
      if (limit >= sizes.destination) continue;
      SCOPED_TRACE(std::string(op.name) + " limited to " + std::to_string(limit) + " bytes");
      ScopedTempDir dir;
      prepare(dir, op, scenery);
      ChildOutcome outcome = runKeldrin(dir, op, false, limit);
      EXPECT_EQ(outcome.exitStatus, 1);
      bool shown = false;
      for (const std::string& message : writeFailureMessages(op))
        shown = shown || outcome.screen.find(message) != std::string::npos;
      EXPECT_TRUE(shown) << screenTail(outcome.screen);
      EXPECT_NE(outcome.errors.find("File too large"), std::string::npos);
      expectUntouched(dir, op, scenery, {});
    }
  }
}

// --- Read failures through the program ------------------------------------

// One read of a pass: `size` bytes at `offset`, failing with `site` when the
// file ends before them.
struct ReadUnit {
  std::size_t offset;
  std::size_t size;
  int site;
};

void addSectionReads(std::vector<ReadUnit>& units, const ByteVector& file, std::size_t at,
                     int headSite, int bodySite) {
  while (file.at(at) != kEndByte) {
    std::size_t length = getLe16(file, at + kLengthAt);
    units.push_back({at, kRecordHeadSize, headSite});
    units.push_back({at + kRecordHeadSize, length - kRecordHeadSize, bodySite});
    at += length;
  }
  units.push_back({at, 1, headSite});  // the end byte alone ends the section
}

// The reads of the source in a single pass, in the order the editor makes
// them: the header, the Objects section for the markers, the description
// text, then every section in file order.
std::vector<ReadUnit> sourceReads(const ByteVector& file) {
  std::vector<ReadUnit> units{{0, kHeaderSize, 2609}};
  addSectionReads(units, file, getLe16(file, sectionLayout(SectionKind::Objects).entryAt), 2641,
                  2652);
  units.push_back({getLe16(file, kDescriptionOffsetAt), kDescriptionSize, 2584});
  for (const SectionLayout& layout : kSections)
    addSectionReads(units, file, getLe16(file, layout.entryAt), 2641, 2652);
  return units;
}

// The reads of a CUT file under Paste: its header, then each section.
std::vector<ReadUnit> cutReads(const ByteVector& file) {
  std::vector<ReadUnit> units{{0, kHeaderSize, 2514}};
  for (const SectionLayout& layout : kSections)
    addSectionReads(units, file, getLe16(file, layout.entryAt), 2546, 2557);
  return units;
}

// The site of the first read that a file cut to `length` bytes cannot
// complete.
int failingSite(const std::vector<ReadUnit>& units, std::size_t length) {
  for (const ReadUnit& unit : units)
    if (unit.offset + unit.size > length) return unit.site;
  return 0;
}

// Every record boundary, a place inside each head and inside each body.
std::set<std::size_t> truncationPoints(const std::vector<ReadUnit>& units) {
  std::set<std::size_t> points{0, 1, 20, 41};
  for (const ReadUnit& unit : units) {
    points.insert(unit.offset);
    if (unit.size > 1) points.insert(unit.offset + unit.size / 2);
  }
  return points;
}

// Whether the header of a source cut short leads outside it: such a
// source is refused before anything is read past the header.
bool leadsOutside(const ByteVector& source) {
  if (source.size() < kHeaderSize) return false;
  bool outside = getLe16(source, kDescriptionOffsetAt) >= source.size();
  for (const SectionLayout& layout : kSections)
    outside = outside || getLe16(source, layout.entryAt) >= source.size();
  return outside;
}

void expectReadFailure(const Operation& op, const ByteVector& scenery, const ByteVector& cut,
                       bool cutTruncated, int site) {
  ScopedTempDir dir;
  prepare(dir, op, scenery, cut);
  ChildOutcome outcome = runKeldrin(dir, op, true);
  EXPECT_EQ(outcome.exitStatus, 1);
  std::string message = readFailure(cutTruncated ? "GROUP.CUT" : "TOWN.SC1", site, cutTruncated);
  if (!cutTruncated && leadsOutside(scenery)) message = "Unable to edit source file TOWN.SC1 : ";
  EXPECT_NE(outcome.screen.find(message), std::string::npos) << message << "\n"
                                                             << screenTail(outcome.screen);
  expectUntouched(dir, op, scenery, {}, cut);
}

static const struct {
  const char* name;
  ByteVector (*make)();
} kLayouts[] = {
    {"standard layout", [] { return town(); }},
    {"Objects section first", [] { return objectsFirst(town()); }},
};

// The source is read alike under every operation; the operations take
// turns over the truncation points.
TEST(ReadFailure, TruncatedSourceFailsAtTheReadItEnds) {
  std::size_t turn = 0;
  for (const auto& layout : kLayouts) {
    const ByteVector scenery = layout.make();
    std::vector<ReadUnit> units = sourceReads(scenery);
    for (std::size_t length : truncationPoints(units)) {
      if (length >= scenery.size()) continue;
      const Operation& op = kOperations[turn++ % std::size(kOperations)];
      SCOPED_TRACE(std::string(layout.name) + ", " + op.name + ", cut to " +
                   std::to_string(length));
      expectReadFailure(op, truncatedAt(scenery, length), cutFile(), false,
                        failingSite(units, length));
    }
  }
}

TEST(ReadFailure, TruncatedCutFileFailsAtTheReadItEnds) {
  const ByteVector cut = cutFile();
  std::vector<ReadUnit> units = cutReads(cut);
  for (std::size_t length : truncationPoints(units)) {
    if (length >= cut.size()) continue;
    SCOPED_TRACE("CUT file cut to " + std::to_string(length));
    expectReadFailure(operation('P'), town(), truncatedAt(cut, length), true,
                      failingSite(units, length));
  }
}

// --- Each write failing, in-process ----------------------------------------

// The site of each write call, from the file as a finished pass wrote it:
// the placeholder header, the description, each section's records and end
// byte, the final header.
struct WriteSites {
  int header;
  int description;
  int record;
  int endByte;
};

std::vector<int> writeCallSites(const ByteVector& file, const WriteSites& sites) {
  std::vector<int> calls{sites.header, sites.description};
  for (const SectionLayout& layout : kSections) {
    for (std::size_t at = getLe16(file, layout.entryAt); file.at(at) != kEndByte;
         at += getLe16(file, at + kLengthAt))
      calls.push_back(sites.record);
    calls.push_back(sites.endByte);
  }
  calls.push_back(sites.header);
  return calls;
}

constexpr WriteSites kDestinationSites{3180, 3127, 3250, 3154};
constexpr WriteSites kCutSites{3047, 3021, 3073, 3100};

struct WrittenFile {
  std::string faultName;  // a part of the name its writes go to
  std::string name;       // the name its failures show
  std::size_t firstCall;  // the file's first write call, counted over the whole run
  std::vector<int> callSites;
  bool secondPass;
};

// The outputs of the operation's run and the site of each of their write
// calls. A Reorder's first pass writes what a Cut of the group writes.
std::vector<WrittenFile> writtenFiles(const Operation& op) {
  EditorHarness finished;
  finished.put("TOWN.SC1", town());
  if (op.key == 'P') finished.put("GROUP.CUT", cutFile());
  EditorOutcome outcome = finished.run({"TOWN"}, keysFor(op, true));
  EXPECT_EQ(outcome.status, 0) << outcome.screen;
  std::size_t secondPassCall =
      op.key == 'R' ? writesBeforeCreation(finished.fileSystem(), "TOWN.SC1", 1) : 0;
  std::vector<WrittenFile> files{{"TOWN.SC1", "TOWN.SC1", secondPassCall,
                                  writeCallSites(finished.get("TOWN.SC1"), kDestinationSites),
                                  op.key == 'R'}};
  if (op.key == 'C' || op.key == 'T')
    files.push_back(
        {"GROUP.CUT", "GROUP.CUT", 0, writeCallSites(finished.get("GROUP.CUT"), kCutSites), false});
  if (op.key == 'R') {
    EditorHarness cut;
    cut.put("TOWN.SC1", town());
    EXPECT_EQ(cut.run({"TOWN"}, keysFor(operation('T'), false)).status, 0);
    files.push_back(
        {"TOWN.SC1", "TOWN.SC1", 0, writeCallSites(cut.get("TOWN.SC1"), kDestinationSites), false});
    files.push_back(
        {"unnamed", "KELDRIN.$$$", 0, writeCallSites(cut.get("GROUP.CUT"), kCutSites), false});
  }
  if (op.asksMap) {
    // The first line, then the section heads and the lines: any of these
    // failing shows at the next checked write, a line, or at the close.
    std::size_t lines = 0;
    for (const auto& line : readText(finished.dir() / "TOWN.MAP")) lines += line == '\n';
    // Each section head is three writes of four lines.
    std::size_t mapLines = lines - 1 - 4 * kSectionCount;
    std::size_t calls = 1 + 3 * kSectionCount + mapLines;
    std::vector<int> sites(calls, 3216);
    sites.front() = 289;
    files.push_back({"TOWN.MAP", "TOWN.MAP", 0, sites, false});
  }
  return files;
}

std::string writeFailure(const std::string& name, int site) {
  if (site == 289) return formatted("Unable to write to %s, Line %d", name, site);
  if (site == 3216) return formatted("Unable to write to Map file %s, Line %d", name, site);
  if (name == "TOWN.SC1") return formatted("Unable to write output file %s, Line %d", name, site);
  return formatted("Unable to write to %s, Line %d", name, site);
}

TEST(WriteFailure, EachWriteOfEachOutputAbandonsTheRun) {
  for (const Operation& op : kOperations) {
    for (const WrittenFile& file : writtenFiles(op)) {
      for (std::size_t call = 0; call < file.callSites.size(); ++call) {
        SCOPED_TRACE(std::string(op.name) + ": write " + std::to_string(call) + " of " + file.name +
                     (file.secondPass ? " in the second pass" : ""));
        EditorHarness editor;
        editor.put("TOWN.SC1", town());
        if (op.key == 'P') editor.put("GROUP.CUT", cutFile());
        editor.fileSystem().add(
            Fault::failing(FileCall::Write, file.faultName, file.firstCall + call, ENOSPC));
        EditorOutcome outcome = editor.run({"TOWN"}, keysFor(op, true));
        EXPECT_EQ(outcome.status, 1);
        std::string message = writeFailure(file.name, file.callSites[call]);
        EXPECT_NE(outcome.messageLine.find(message), std::string::npos) << message << "\n"
                                                                        << outcome.messageLine;
        EXPECT_EQ(editor.get("TOWN.SC1"), town());
        Names expected{"TOWN.SC1"};
        if (op.key == 'P') expected.insert("GROUP.CUT");
        EXPECT_EQ(filesIn(editor.dir().path()), expected);
      }
    }
  }
}

}  // namespace
}  // namespace scenery::testing
