// SCNLIST --diff as a program: the same scenery exits 0, a changed one 1
// with what changed in words, and trouble 2 with its reason; and after
// every operation of the editor on random sceneries, the diff of the
// backup and the new file accounts for every record and agrees with the
// run's own summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "builders/scenery_builder.h"
#include "checkers/json_check.h"
#include "diff/compared_scenery.h"
#include "diff/matching.h"
#include "lister/inspected_scenery.h"
#include "tests/support/child_process.h"
#include "tests/support/random_scenery.h"
#include "tests/support/temp_dir.h"

namespace scenery::testing {
namespace {

// Runs the lister as a child process inside the test's folder, so arguments can be bare names such
// as TOWN. The input bytes become the child's standard input, which is read as a scenery where an
// argument is "-".
ChildOutcome scnlist(const ScopedTempDir& dir, const std::vector<std::string>& arguments,
                     const ByteVector& input = {}) {
  ChildRun run;
  run.directory = dir.path();
  run.arguments = arguments;
  run.keys.assign(input.begin(), input.end());
  return runChild(SCNLIST_PATH, run);
}

// A small scenery whose records are fixed and whose header fields are parameters. Two towns built
// with different arguments therefore differ in the header alone, and two with the defaults are
// byte for byte the same.
ByteVector town(const std::string& description = "Town", Location centre = at(16405, 16405),
                std::uint16_t boundary = 1000) {
  SceneryBuilder builder;
  builder.description(description).centre(centre).boundary(boundary);
  builder.add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(16400, 16400)));
  builder.add(SectionKind::Objects, {object(2, at(16401, 16402)), object(40, at(16403, 16404))});
  return builder.build();
}

TEST(DiffProgram, TheSameSceneryExitsZero) {
  ScopedTempDir dir;
  writeFile(dir / "TOWN.SC1", town());
  writeFile(dir / "COPY.SC1", town());
  // A copy also on standard input.
  for (const char* other : {"TOWN", "COPY", "-"}) {
    SCOPED_TRACE(other);
    // The input is passed in all three rounds, but only the one with "-" names it as a file to
    // compare.
    ChildOutcome run = scnlist(dir, {"--diff", "TOWN", other}, town());
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(run.screen.find("[4] Roads, 1 record: no change\n"), std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find("\nThe files hold the same scenery.\n"), std::string::npos);
    EXPECT_EQ(run.errors, "");
  }
}

TEST(DiffProgram, NamesEveryChangedHeaderField) {
  ScopedTempDir dir;
  writeFile(dir / "OLD.SC1", town());
  // The line break in the description must come out as \x0A, or one changed field would spread
  // over two lines. The centre goes one unit up in u and one down in v, so swapped axes would
  // show: 32789 becomes 32790 in the first and 32788 in the second.
  writeFile(dir / "NEW.SC1", town("Ci\nty", at(16406, 16404), 1300));
  ChildOutcome run = scnlist(dir, {"--diff", "OLD", "NEW"});
  EXPECT_EQ(run.exitStatus, 1);
  // Everything before the first section's "[1]" is the header part, compared whole so that an
  // extra or missing field line fails.
  EXPECT_EQ(run.screen.substr(0, run.screen.find("[1]")),
            "--- OLD.SC1\n+++ NEW.SC1\n"
            "- Description: Town\n+ Description: Ci\\x0Aty\n"
            "- Centre: 32789.0001:32789.0001\n+ Centre: 32790.0001:32788.0001\n"
            "- Boundary: 159 miles\n+ Boundary: 207 miles\n");
  EXPECT_NE(run.screen.find("\nThe sceneries differ: the description, the centre, the boundary.\n"),
            std::string::npos)
      << run.screen;
}

// The old objects are 2 and 40; the new ones are 40, 7 and 2. Object 40 keeps its place on the map
// and counts as unchanged, although its number goes from 2 to 1. Object 2 is found again three
// units further in v, hence +0.0000:+3.0000. Object 7 stands exactly where object 2 stood, yet it
// is an addition and not a change of that record, because the kinds differ.
TEST(DiffProgram, TellsEachChangedRecord) {
  ScopedTempDir dir;
  writeFile(dir / "OLD.SC1", town());
  SceneryBuilder changed;
  changed.description("Town").centre(at(16405, 16405)).boundary(1000);
  changed.add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(16400, 16400)));
  changed.add(SectionKind::Objects, {object(40, at(16403, 16404)), object(7, at(16401, 16402)),
                                     object(2, at(16401, 16405))});
  writeFile(dir / "NEW.SC1", changed.build());
  ChildOutcome run = scnlist(dir, {"--diff", "OLD", "NEW"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.screen.find("[9] Objects, 2 -> 3 records: 1 unchanged, 1 moved, 1 added\n"
                            "  moved     [   1] -> [   3] +0.0000:+3.0000 Rect. Building Flat "
                            "Roof\n"
                            "  added             [   2] 'L' Building Flat Roof\n"),
            std::string::npos)
      << run.screen;
}

TEST(DiffProgram, TroubleExitsTwoWithTheReason) {
  ScopedTempDir dir;
  writeFile(dir / "TOWN.SC1", town());
  // Cut at 100 bytes, the scenery can't be read to its end, so the diff must refuse it instead of
  // comparing the part that is there.
  writeFile(dir / "CUT.SC1", truncatedAt(town(), 100));
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* reason;
  } kCases[] = {
      {"old missing", {"--diff", "NONE", "TOWN"}, "SCNLIST: NONE.SC1: No such file or directory\n"},
      {"new missing", {"--diff", "TOWN", "NONE"}, "SCNLIST: NONE.SC1: No such file or directory\n"},
      {"damaged", {"--diff", "CUT", "TOWN"}, "SCNLIST: CUT.SC1: damaged: "},
      {"one file", {"--diff", "TOWN"}, "option '--diff' compares two files, not 1"},
      {"with --check", {"--diff", "--check", "TOWN", "TOWN"}, "cannot be combined"},
      {"both on standard input", {"--diff", "-", "-"}, "for one file, not both"},
      {"with a group",
       {"--diff", "--svg", "--from=1:1", "TOWN", "TOWN"},
       "cannot be combined with '--diff'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ChildOutcome run = scnlist(dir, c.arguments);
    EXPECT_EQ(run.exitStatus, 2);
    // Nothing may reach the screen on trouble, not even the start of a diff, so a reader of the
    // output can't take it for a result.
    EXPECT_EQ(run.screen, "");
    // The reason is searched for and not compared whole, as several cases give only a part of the
    // message.
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
  }
}

// The counts of each section: unchanged, reordered, moved, removed, added.
using Counts = std::map<std::string, std::vector<std::size_t>>;

// From the text form's section lines: "[9] Objects, 2 -> 3 records: 1
// unchanged, 1 moved, 1 added" or "[4] Roads, 1 record: no change".
Counts textCounts(const std::string& text) {
  // Each section becomes five numbers in the order of Counts. The first form shown above gives
  // Objects {1, 0, 1, 0, 1}; the second gives Roads {1, 0, 0, 0, 0}.
  Counts counts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Section lines start with a bracket in the first column. Record lines are indented, so their
    // own bracketed numbers don't get them taken for sections.
    if (line.empty() || line[0] != '[') continue;
    std::size_t nameAt = line.find("] ") + 2;
    std::string name = line.substr(nameAt, line.find(',') - nameAt);
    std::vector<std::size_t> numbers(5, 0);
    std::istringstream words(line.substr(line.find(':') + 1));
    std::size_t count;
    std::string word;
    const char* kNames[] = {"unchanged", "reordered", "moved", "removed", "added"};
    // Reads pairs of a number and a word. For "no change" the first read fails on "no", the loop
    // ends at once and all five numbers stay zero until the test below.
    while (words >> count >> word) {
      if (word.back() == ',') word.pop_back();
      for (std::size_t k = 0; k < 5; ++k)
        if (word == kNames[k]) numbers[k] = count;
    }
    // With no change the line has no count of unchanged records, so the record count after the
    // first comma is used: "1 record" gives 1.
    if (line.find("no change") != std::string::npos) {
      std::size_t records = std::stoul(line.substr(line.find(", ") + 2));
      numbers[0] = records;
    }
    counts[name] = numbers;
  }
  return counts;
}

// From the JSON form: the objects in each section's arrays, which hold
// flat objects only.
Counts jsonCounts(const std::string& json) {
  Counts counts;
  for (std::size_t at = json.find("{\"section\":\""); at != std::string::npos;
       at = json.find("{\"section\":\"", at + 1)) {
    // The text searched for is 12 characters long, so the name starts right after it; the key
    // "unchanged" with its quotes and colon is 12 long as well.
    std::size_t nameAt = at + 12;
    std::string name = json.substr(nameAt, json.find('"', nameAt) - nameAt);
    std::size_t unchangedAt = json.find("\"unchanged\":", at) + 12;
    std::vector<std::size_t> numbers = {std::stoul(json.substr(unchangedAt))};
    for (const char* member : {"\"reordered\":[", "\"moved\":[", "\"removed\":[", "\"added\":["}) {
      // Each search starts at this section's own object. It relies on the section having all four
      // arrays: if one were absent, the search would run on into the next section.
      std::size_t open = json.find(member, at) + std::string(member).size();
      std::size_t close = json.find(']', open);
      // The first closing bracket ends the array only because its objects hold no arrays, and one
      // opening brace stands for one record only because they hold no objects.
      numbers.push_back(static_cast<std::size_t>(
          std::count(json.begin() + static_cast<std::ptrdiff_t>(open),
                     json.begin() + static_cast<std::ptrdiff_t>(close), '{')));
    }
    counts[name] = numbers;
  }
  return counts;
}

// Compares the two output forms on three pairs: a real edit with its backup, two sceneries that
// differ in the header, and a file with itself.
TEST(DiffProgram, JsonParsesAndCountsAsTheText) {
  ScopedTempDir dir;
  std::filesystem::copy_file(DEMO_SCENERY_PATH, dir / "DEMO.SC1");
  ChildRun move;
  move.directory = dir.path();
  // The move leaves the scenery as it was in DEMO.BAK and the edited one in DEMO.SC1, which make
  // the first pair.
  move.arguments = {"--operation=move", "DEMO"};
  ASSERT_EQ(runChild(KELDRIN_PATH, move).exitStatus, 0);
  writeFile(dir / "TOWN.SC1", town());
  writeFile(dir / "CITY.SC1", town("City", at(16406, 16404), 1300));
  const std::vector<std::string> kPairs[] = {
      {"DEMO.BAK", "DEMO"}, {"TOWN", "CITY"}, {"TOWN", "TOWN"}};
  for (const std::vector<std::string>& pair : kPairs) {
    SCOPED_TRACE(pair[0] + " " + pair[1]);
    ChildOutcome text = scnlist(dir, {"--diff", pair[0], pair[1]});
    ChildOutcome json = scnlist(dir, {"--json", "--diff", pair[0], pair[1]});
    EXPECT_EQ(json.exitStatus, text.exitStatus);
    EXPECT_EQ(checkers::jsonError(json.screen), "") << json.screen;
    // The whole JSON document is one line with a single newline at its end.
    EXPECT_EQ(std::count(json.screen.begin(), json.screen.end(), '\n'), 1);
    Counts fromJson = jsonCounts(json.screen);
    // Both parsers skip what they don't recognise, so two empty results would agree. Asking for
    // all sections rules that out.
    EXPECT_EQ(fromJson.size(), kSectionCount);
    EXPECT_EQ(fromJson, textCounts(text.screen)) << text.screen << json.screen;
  }
  // The two options stand the other way round than in the loop: their order must not matter.
  ChildOutcome header = scnlist(dir, {"--diff", "--json", "TOWN", "CITY"});
  EXPECT_NE(header.screen.find("\"header\":[{\"field\":\"description\",\"old\":\"Town\",\"new\":"
                               "\"City\"},{\"field\":\"centre\",\"old\":{\"raw\":{\"u\":"),
            std::string::npos)
      << header.screen;
  // JSON gives the boundary as stored, 1000 and 1300, where the text form prints 159 and 207
  // miles. The closing bracket shows that it is the last header field listed.
  EXPECT_NE(header.screen.find("{\"field\":\"boundary\",\"old\":1000,\"new\":1300}]"),
            std::string::npos);
}

// --- After the editor's operations -------------------------------------------

// Up to eight records in each section, every one distinct, the group
// marked by its four markers among the objects; serials from `serial` on.
ByteVector randomTown(Rng& rng, std::uint16_t serial) {
  return randomScenery(rng, {.serialsFrom = serial});
}

// The run's summary: per section name, its counts in the order printed.
using Summary = std::map<std::string, std::map<std::string, int>>;

// Turns a line such as "  Objects: 2 moved, 1 deleted" into summary["Objects"] with moved 2 and
// deleted 1. Lines without a colon are passed over, and a line with no number after its colon adds
// nothing.
Summary readSummary(const std::string& text) {
  Summary summary;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Section lines are indented under the summary's first line.
    std::size_t name = line.find_first_not_of(' ');
    std::istringstream counts(line.substr(colon + 1));
    int count;
    std::string word;
    while (counts >> count >> word) {
      if (word.back() == ',') word.pop_back();
      summary[line.substr(name, colon - name)][word] = count;
    }
  }
  return summary;
}

// A VOR whose u the editor wrote in whole units, and nothing else changed.
bool wholeUnitsRewrite(const lister::InspectedRecord& old, const lister::InspectedRecord& now) {
  // The diff sees such a record as moved, but the editor's summary doesn't count it as one, so the
  // caller counts these pairs apart.
  return old.navaidKind == kNavaidVor && now.location.u == wholeUnits(old.location.u) &&
         now.location.v == old.location.v;
}

// A record as the lister finds it, by its section and listing number.
const lister::InspectedRecord& recordOf(const lister::InspectedScenery& scenery,
                                        SectionKind section, int number) {
  // Listing numbers start at 1 in each section, while records holds the sections one after
  // another: number 1 is the record at the section's first index. The number must come from a diff
  // of the same file, as it isn't checked here.
  return scenery.records[scenery.sections[static_cast<std::size_t>(section)].first +
                         static_cast<std::size_t>(number - 1)];
}

// Checks that the diff gives each record of both files one fate and no more. Unchanged records are
// known only by their count, so the others are collected by number and the two must add up. For
// the Objects of TellsEachChangedRecord the old side is 1 unchanged plus {1}, making 2, and the
// new side is 1 plus {2, 3}, making 3.
void expectAccountedFor(const diff::SectionDiff& section) {
  std::set<int> olds, news;
  for (const diff::RecordPair& pair : section.reordered)
    olds.insert(pair.oldNumber), news.insert(pair.newNumber);
  for (const diff::MovedRecord& moved : section.moved)
    olds.insert(moved.oldNumber), news.insert(moved.newNumber);
  for (int number : section.removed) olds.insert(number);
  for (int number : section.added) news.insert(number);
  // A set keeps a repeated number once, so a record listed under two changes makes it smaller than
  // the sum of the lists.
  EXPECT_EQ(olds.size(), section.reordered.size() + section.moved.size() + section.removed.size());
  EXPECT_EQ(news.size(), section.reordered.size() + section.moved.size() + section.added.size());
  EXPECT_EQ(section.unchanged + olds.size(), section.oldCount);
  EXPECT_EQ(section.unchanged + news.size(), section.newCount);
  // The sets are ordered, so their first and last numbers bound the rest. An empty set has neither
  // and must be let through before they are read.
  auto inRange = [](const std::set<int>& numbers, std::size_t count) {
    return numbers.empty() ||
           (*numbers.begin() >= 1 && *numbers.rbegin() <= static_cast<int>(count));
  };
  EXPECT_TRUE(inRange(olds, section.oldCount));
  EXPECT_TRUE(inRange(news, section.newCount));
}

// Takes the editor's printed summary as the expected result and the diff of backup and new file as
// the actual one, so the two programs check each other without expected files written by hand.
TEST(DiffProgram, AgreesWithEveryOperationsSummary) {
  const struct {
    const char* operation;
    bool cutFile;
  } kOperations[] = {{"move", false}, {"move-all", false}, {"delete", false}, {"copy", true},
                     {"cut", true},   {"paste", true},     {"reorder", false}};
  forEachSeed(12, [&](Rng& rng, int) {
    ByteVector scenery = randomTown(rng, 1);
    // Serials from 1000 on keep the cut file's records distinct from the scenery's, which start at
    // 1; a pasted record equal to an existing one could be matched with it and not counted as
    // added.
    ByteVector cut = randomTown(rng, 1000);
    for (const auto& op : kOperations) {
      SCOPED_TRACE(op.operation);
      // A new folder for each operation makes all of them start from the same scenery and cut
      // file, and not from the result of the one before.
      ScopedTempDir dir;
      writeFile(dir / "TOWN.SC1", scenery);
      writeFile(dir / "GROUP.CUT", cut);
      ChildRun run;
      run.directory = dir.path();
      run.arguments = {std::string("--operation=") + op.operation};
      if (op.cutFile) run.arguments.push_back("--cut-file=GROUP");
      run.arguments.push_back("TOWN");
      ChildOutcome edit = runChild(KELDRIN_PATH, run);
      // A failure here returns from the lambda and not from the test, so it ends the remaining
      // operations of this seed.
      ASSERT_EQ(edit.exitStatus, 0) << edit.errors;
      Summary summary = readSummary(edit.screen);

      ByteVector oldFile = readFile(dir / "TOWN.BAK"), newFile = readFile(dir / "TOWN.SC1");
      // The inspected sceneries serve only to look up the records of a moved pair; the diff itself
      // works on the compared ones.
      lister::InspectedScenery old = lister::inspect("TOWN.BAK", oldFile);
      lister::InspectedScenery now = lister::inspect("TOWN.SC1", newFile);
      diff::ComparedScenery oldCompared = diff::compared("TOWN.BAK", oldFile);
      diff::ComparedScenery newCompared = diff::compared("TOWN.SC1", newFile);
      diff::SceneryDiff found = diff::diffSceneries({oldCompared, oldFile}, {newCompared, newFile});
      EXPECT_TRUE(found.header.empty());
      bool reorder = std::string(op.operation) == "reorder";
      for (const diff::SectionDiff& section : found.sections) {
        const SectionLayout& layout = sectionLayout(section.section);
        SCOPED_TRACE(layout.name);
        expectAccountedFor(section);
        // Indexing adds what is missing as zero. A section or word the summary leaves out thus
        // means no such change, and the diff must then have none either.
        std::map<std::string, int>& counts = summary[layout.name];
        int rewrites = 0;
        for (const diff::MovedRecord& moved : section.moved)
          rewrites += wholeUnitsRewrite(recordOf(old, section.section, moved.oldNumber),
                                        recordOf(now, section.section, moved.newNumber));
        // Three words of the summary all mean that a record is in the backup and no longer in the
        // new file, which the diff calls removed.
        EXPECT_EQ(static_cast<int>(section.removed.size()),
                  counts["deleted"] + counts["cut"] + counts["dropped"]);
        EXPECT_EQ(static_cast<int>(section.added.size()), counts["pasted"]);
        if (reorder) {
          // The group's records go first: those the longest common
          // subsequence leaves out are reordered.
          EXPECT_EQ(static_cast<int>(section.moved.size()), rewrites);
          // Only an upper bound, as the diff may explain the same new order with fewer records.
          // Putting B and C before A turns A B C into B C A; the longest common subsequence is B
          // C, so A alone is reordered where two records were moved.
          EXPECT_LE(static_cast<int>(section.reordered.size()), counts["moved"]);
        } else {
          // After taking off the whole-unit rewrites, the moved pairs must match the summary
          // exactly.
          EXPECT_EQ(static_cast<int>(section.moved.size()) - rewrites, counts["moved"]);
          // The other operations keep the remaining records in their order, so a reordered one
          // would mean a wrong match.
          EXPECT_TRUE(section.reordered.empty());
        }
      }
    }
  });
}

}  // namespace
}  // namespace scenery::testing
