// --check and --json: the report of the demo, damaged files and missing
// markers; the group preview against what KELDRIN does to the same file;
// the JSON read back by an independent parser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "builders/scenery_builder.h"
#include "checkers/json_check.h"
#include "lister/check_report.h"
#include "lister/inspected_scenery.h"
#include "lister/json_output.h"
#include "lister/source_file.h"
#include "tests/lister/listing_capture.h"
#include "tests/support/random_scenery.h"
#include "tests/support/temp_dir.h"

namespace lister {
namespace {

using scenery::Location;
using scenery::RawCoordinate;
using scenery::SectionKind;
using scenery::testing::ByteVector;
using scenery::testing::object;
using scenery::testing::plainRecord;
using scenery::testing::Record;
using scenery::testing::SceneryBuilder;
using scenery::testing::ScopedTempDir;

constexpr RawCoordinate kUnit = 65536;
Location at(int u, int v) {
  return {u * kUnit, v * kUnit};
}

ByteVector demo() {
  return scenery::testing::readFile(DEMO_SCENERY_PATH);
}

// Inspects the bytes in memory without a file on disk, so `name` is just the text that the report
// starts with. The status is what writeCheckReport returns: 0 without problems, 1 with one.
testing::Written report(const ByteVector& file, const char* name = "TEST.SC1") {
  InspectedScenery scenery = inspect(name, file);
  return testing::capture([&](std::FILE* out) { return writeCheckReport(scenery, out); });
}

// Inside single quotes the shell takes every character as it is except the quote itself, so each
// quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

// Runs a shell command in `dir`; its exit status.
int runIn(const ScopedTempDir& dir, const std::string& command) {
  // The && keeps the command from running in the wrong directory when cd fails; the failure then
  // shows as a nonzero status.
  std::string line = "cd " + quoted(dir.path().string()) + " && " + command;
  int status = std::system(line.c_str());
#ifdef _WIN32
  return status;  // the command interpreter's own exit status
#else
  // On POSIX, system() returns a wait status that has to be unpacked. A command ended by a signal
  // gives -1, which matches none of the statuses the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// The whole report is compared, column spacing included. The move is the later key point less the
// earlier: 16523 - 16520 = 3 and 16412 - 16410 = 2. The rows of object types add up to the Objects
// row, for example six types with one record each for Move. The Windsock row counts for Delete,
// Copy, Cut and Reorder but not for Move, which is why those show 7 against 6.
TEST(CheckReport, ShowsTheDemosGroupAsKeldrinFindsIt) {
  testing::Written written = report(demo(), "DEMO.SC1");
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.text,
            "DEMO.SC1: 1332 bytes, 39 records, no structural problem\n"
            "\n"
            "Markers, as KELDRIN finds them in the Objects section:\n"
            "  boundary markers  [   1] 16518.9000:16408.9000 and [   9] 16521.1000:16411.1000\n"
            "  key point markers [   5] 16520.0000:16410.0000 and [  16] 16523.0000:16412.0000\n"
            "  rectangle         u 16518.9000 to 16521.1000, v 16408.9000 to 16411.1000\n"
            "  move              u +3.0000, v +2.0000 (from the earlier key point to the later)\n"
            "\n"
            "Operations:\n"
            "  Move      ready\n"
            "  Move All  ready\n"
            "  Delete    ready\n"
            "  Copy      ready, reference point [  16] 16523.0000:16412.0000\n"
            "  Cut       ready, reference point [  16] 16523.0000:16412.0000\n"
            "  Paste     ready, key point [  16] 16523.0000:16412.0000\n"
            "  Reorder   ready\n"
            "\n"
            "Records each operation takes, with every section and object type selected:\n"
            "                                           Move Move All   Delete     Copy      Cut"
            "  Reorder\n"
            "  [1] Navaids                                 0        6        1        0        0"
            "        0\n"
            "  [2] Polygons                                0        2        0        0        0"
            "        0\n"
            "  [3] Rivers                                  0        2        0        0        0"
            "        0\n"
            "  [4] Roads                                   1        3        1        1        1"
            "        1\n"
            "  [5] Lines                                   0        2        0        0        0"
            "        0\n"
            "  [6] Runways                                 0        1        0        0        0"
            "        0\n"
            "  [7] Mountains                               0        2        0        0        0"
            "        0\n"
            "  [8] Timing Gates                            0        2        0        0        0"
            "        0\n"
            "  [9] Objects                                 6       12        7        7        7"
            "        7\n"
            "      A Rect. Building Flat Roof              1        1        1        1        1"
            "        1\n"
            "      B Rect. Building Peaked Roof            1        1        1        1        1"
            "        1\n"
            "      C 'L' Building Flat Roof                1        1        1        1        1"
            "        1\n"
            "      F Rev. 'L' Building Peaked Roof         1        1        1        1        1"
            "        1\n"
            "      K 'H' Building Flat Roof                1        1        1        1        1"
            "        1\n"
            "      M Multi-side Building Flat Roof         1        1        1        1        1"
            "        1\n"
            "      O Control Tower                         0        1        0        0        0"
            "        0\n"
            "      Q Windsock                              0        0        1        1        1"
            "        1\n"
            "      R Bridge                                0        1        0        0        0"
            "        0\n"
            "      T Coniferous Tree                       0        1        0        0        0"
            "        0\n"
            "      U Deciduous Tree                        0        1        0        0        0"
            "        0\n"
            "      V Automobile                            0        1        0        0        0"
            "        0\n"
            "      W Fuel Box                              0        1        0        0        0"
            "        0\n");
}

// A file longer than the lister reads, here a sparse 4 GiB one, is
// reported by its size on disk.
TEST(CheckReport, GivesTheSizeOfAFileLongerThanWhatIsRead) {
  ScopedTempDir dir;
  const std::string path = (dir / "HUGE.SC1").string();
  // Starts as the complete demo, so the header and sections at the front stay readable after the
  // file is stretched.
  scenery::testing::writeFile(path, demo());
  // The braces make the shift 64 bits wide where uintmax_t is; a plain int would overflow. The
  // result, 4294967296, is one more than 32 bits can hold, so a size kept in 32 bits would be
  // reported as 0.
  constexpr std::uintmax_t kSize = std::uintmax_t{4} << 30;
  std::filesystem::resize_file(path, kSize);
  int error = 0;
  // Receives the reason when reading fails, which sourceErrorText turns into the text of the
  // failed assertion.
  std::optional<InspectedScenery> scenery = readInspected(path, error);
  ASSERT_TRUE(scenery) << sourceErrorText(error);
  testing::Written report =
      testing::capture([&](std::FILE* out) { return writeCheckReport(*scenery, out); });
  // rfind with position 0 looks at the start of the text alone, so this asks whether the report
  // begins with the path and the size. What follows depends on how much was read and is left open.
  EXPECT_EQ(report.text.rfind(path + ": 4294967296 bytes, ", 0), 0u) << report.text;
  testing::Written json =
      testing::capture([&](std::FILE* out) { return writeJson(*scenery, out); });
  EXPECT_NE(json.text.find(",\"size\":4294967296,"), std::string::npos) << json.text.substr(0, 200);
}

TEST(CheckReport, NamesEachProblemWithItsOffset) {
  ByteVector file = SceneryBuilder()
                        .add(SectionKind::Rivers, {plainRecord(SectionKind::Rivers, at(1, 2)),
                                                   plainRecord(SectionKind::Rivers, at(1, 2))})
                        .build();
  // The header takes 42 bytes and the description 31, then Navaids and Polygons are one end byte
  // each, so the first river starts at 75 and, being 26 bytes long, the second at 101. Length 6 is
  // one below the smallest allowed.
  scenery::testing::setLe16At(file, 101 + scenery::kLengthAt, 6);
  testing::Written damaged = report(file);
  EXPECT_EQ(damaged.status, 1);
  // The first river is still counted, and the report goes on to the markers despite the damage, so
  // the text is cut before them.
  EXPECT_EQ(damaged.text.substr(0, damaged.text.find("\n\nMarkers")),
            "TEST.SC1: 134 bytes, 1 record, 1 structural problem\n"
            "  offset 101: Rivers section: record length 6 is outside 7..16391");

  // Without a full header there are no sections to look for markers in, and the report ends after
  // the problem; hence the whole text is compared.
  testing::Written headless = report(scenery::testing::truncatedAt(file, 20));
  EXPECT_EQ(headless.status, 1);
  EXPECT_EQ(headless.text,
            "TEST.SC1: 20 bytes, 0 records, 1 structural problem\n"
            "  offset 0: the header is cut short: the file is 20 bytes, the header 42\n");
}

TEST(CheckReport, SaysWhatEachOperationLacks) {
  // One boundary marker and two key points: only the operations without a
  // rectangle can run.
  ByteVector file = SceneryBuilder()
                        .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(5, 5)))
                        .add(SectionKind::Objects, {object(0x20, at(1, 1)), object(0x22, at(2, 2)),
                                                    object(0x23, at(3, 4))})
                        .build();
  // The boundary marker is the record of kind 0x20, and the key points are those of kinds 0x22 and
  // 0x23. Move All needs just the two key points, and Paste takes the later one, at(3, 4), listed
  // as 16387:16388.
  std::string text = report(file).text;
  // In the Roads row a dash means that the operation cannot run, which differs from a 0 for one
  // that would run and take nothing.
  for (const char* line : {"  boundary markers  [   1] 16385.0000:16385.0000\n",
                           "  Move      Could not locate boundary markers\n", "  Move All  ready\n",
                           "  Delete    Could not locate boundary markers\n",
                           "  Paste     ready, key point [   3] 16387.0000:16388.0000\n",
                           "  [4] Roads                                   -        1        -"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
  // A rectangle needs two boundary markers, so with one of them its line is left out altogether.
  EXPECT_EQ(text.find("rectangle"), std::string::npos) << text;

  // With no objects at all, Copy and Cut complain of the boundary markers, while Paste, which
  // needs no rectangle, complains of the key point.
  ByteVector bare = SceneryBuilder().build();
  EXPECT_NE(report(bare).text.find("  Copy      Could not locate boundary markers\n"
                                   "  Cut       Could not locate boundary markers\n"
                                   "  Paste     Could not locate key point marker\n"),
            std::string::npos);
}

// --- Random sceneries -------------------------------------------------------

using scenery::testing::Rng;

// A town with records in every section and markers of both sorts, some
// more among the objects; `wide` spreads the positions over every raw
// value, wrap included, else they lie near the group.
ByteVector randomTown(Rng& rng, bool wide) {
  using scenery::testing::Spread;
  // Each call draws further numbers from `rng`, so towns made in a row differ, while the fixed
  // seeds in the tests give the same towns on each run.
  return scenery::testing::randomScenery(
      rng, {.spread = wide ? Spread::Anywhere : Spread::Near, .strayMarkers = true});
}

// --- The preview against the editor -----------------------------------------

// Per section, how many records of `after` differ from those of `before`,
// which hold the same records in the same order; a VOR's u is taken in whole
// units first, as every run stores it.
std::vector<int> changedRecords(const ByteVector& before, const ByteVector& after) {
  InspectedScenery old = inspect("before", before);
  InspectedScenery now = inspect("after", after);
  // A different number of records fails the test but does not stop it, so the loop below runs to
  // the shorter of the two lists and stays inside both.
  EXPECT_EQ(old.records.size(), now.records.size());
  std::vector<int> changed(scenery::kSectionCount, 0);
  for (std::size_t i = 0; i < std::min(old.records.size(), now.records.size()); ++i) {
    // Records are paired by their place in the file, which holds only for an edit that neither
    // adds, removes nor reorders records.
    const InspectedRecord& from = old.records[i];
    const InspectedRecord& to = now.records[i];
    // Each record is cut out at its own offset in its own file, and its full bytes are compared,
    // so a change in the coarse words or in the body counts alike.
    ByteVector was(before.begin() + from.offset, before.begin() + from.offset + from.length);
    ByteVector is(after.begin() + to.offset, after.begin() + to.offset + to.length);
    // Bytes 16 to 19 hold a navaid's u. The rounding is applied to the old copy alone, because the
    // edited file already has it; without it, a VOR that was not moved could count as changed.
    if (from.section == SectionKind::Navaids && from.navaidKind == scenery::kNavaidVor)
      scenery::putLe32(was, 16, scenery::wholeUnits(scenery::getLe32(was, 16)));
    // Sections are indexed by the value of SectionKind, the same order in which the preview's
    // sectionCounts are compared.
    if (was != is) ++changed[static_cast<std::size_t>(from.section)];
  }
  return changed;
}

TEST(GroupPreview, IsWhatAMoveMoves) {
  Rng rng(7);
  std::vector<ByteVector> files = {demo()};
  // The near spread puts records around the group, so the rectangle has something to catch;
  // positions all over the range would seldom fall inside it.
  for (int i = 0; i < 5; ++i) files.push_back(randomTown(rng, false));
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "the demo" : "random town " + std::to_string(i));
    ScopedTempDir dir;
    // The editor is given TOWN without its extension and writes its result to the same TOWN.SC1,
    // so each town gets a fresh directory.
    scenery::testing::writeFile(dir / "TOWN.SC1", files[i]);
    // M: Move; Y: markers saved, so every record stays; ENTER: everything.
    ASSERT_EQ(runIn(dir, "printf 'MY\\r' | " + quoted(KELDRIN_PATH) + " TOWN >/dev/null 2>&1"), 0);
    // The preview is made from the bytes held in memory, not from the file on disk, which the
    // editor has changed by now.
    const InspectedScenery before = inspect("TOWN.SC1", files[i]);
    const OperationPreview& move = before.preview(scenery::Operation::Move);
    // Must hold before the counts are used: a move that cannot run has no counts to compare with
    // the editor's work.
    ASSERT_TRUE(move.ready());
    std::vector<int> expected(move.sectionCounts.begin(), move.sectionCounts.end());
    // A record counts as moved when its bytes changed, so the two key points have to lie apart; a
    // move by zero would leave the bytes alike and show no changes.
    EXPECT_EQ(changedRecords(files[i], scenery::testing::readFile(dir / "TOWN.SC1")), expected);
  }
}

// --- JSON read back -----------------------------------------------------------

// Reads JSON Lines and writes each document back as the plain listing: what
// the listing says of a file must all be in its document, exactly. Checks
// on the way that each working coordinate is its raw value's.
constexpr char kListingFromJson[] = R"(
import json, sys
def working(raw):
    w = raw * (1.0 / 65536) + 16384.00005
    return w if w > 0.0 else w + 65536.0
def position(location, coarse_only):
    raw, w = location['raw'], location['working']
    assert working(raw['u']) == w['u'] and working(raw['v']) == w['v'], location
    if coarse_only:
        return '%d:%d' % (int(w['u']), int(w['v']))
    return '%6.4f:%6.4f' % (w['u'], w['v'])
out = sys.stdout.buffer
for line in sys.stdin:
    doc = json.loads(line)
    head = doc['header']
    out.write(b'\nFile: ' + doc['file'].encode('latin-1') + b' : ')
    out.write(doc['description'].encode('latin-1'))
    out.write(('\nScenery Center Location = %s, \nBoundary = %d miles\n'
               % (position(head['centre'], False).replace(':', ':'), head['boundaryMiles'])).encode())
    for section in doc['sections']:
        out.write(('[%d] %s:\n' % (section['number'], section['name'])).encode())
        for r in section['records']:
            name = r.get('navaid') or r.get('object') or ''
            if section['number'] == 8 and r['seeObject']:
                name = ' SEE Object'
            out.write(('[%4d] Loc = %s %s\n' % (r['number'], position(r['location'], r['coarseOnly']), name)).encode())
        out.write(b'=' * 76 + b'\n')
)";

// Lists the files with SCNLIST and reads their JSON Lines back through
// python3: the two must agree byte for byte.
void expectJsonHoldsTheListing(const std::vector<ByteVector>& files) {
  ScopedTempDir dir;
  // Each name is added with a space before it, so the list can be appended straight to a command.
  // The names are made of letters, digits and a dot and need no quoting.
  std::string names;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name = "F" + std::to_string(i) + ".SC1";
    scenery::testing::writeFile(dir / name, files[i]);
    names += " " + name;
  }
  // sizeof counts the closing zero of the literal, and the 1 taken off keeps that byte out of the
  // script.
  scenery::testing::writeFile(
      dir / "back.py",
      ByteVector(kListingFromJson, kListingFromJson + sizeof kListingFromJson - 1));
  std::string scnlist = quoted(SCNLIST_PATH);
  // The output goes to a file and not to a terminal, so descriptions are written byte for byte,
  // unescaped, as the script writes them too.
  ASSERT_EQ(runIn(dir, scnlist + names + " >listing.txt"), 0);
  ASSERT_EQ(runIn(dir, scnlist + " --json" + names + " >lines.json"), 0);
  // A failed assert in the script ends python3 with a nonzero status, so a working coordinate that
  // does not match its raw value is caught here, before the texts are compared.
  ASSERT_EQ(runIn(dir, "python3 back.py <lines.json >back.txt"), 0);
  EXPECT_EQ(scenery::testing::readText(dir / "back.txt"),
            scenery::testing::readText(dir / "listing.txt"));
}

TEST(JsonOutput, HoldsEveryLocationOfTheListing) {
  Rng rng(11);
  std::vector<ByteVector> files = {demo()};
  // Even numbers spread positions over the whole raw range, wrap included; odd ones keep them near
  // the group.
  for (int i = 0; i < 6; ++i) files.push_back(randomTown(rng, i % 2 == 0));
  expectJsonHoldsTheListing(files);
}

TEST(JsonOutput, DescriptionsOfAnyBytesRoundTrip) {
  // Every byte but zero, 30 to a description, its last byte zero.
  std::vector<ByteVector> files;
  // Starts at 1, 31, 61 and so on up to 241, which makes nine files; the last holds the 15 bytes
  // 241 to 255. The zero in the 31st place ends the description before the sections begin.
  for (int first = 1; first < 256; first += 30) {
    ByteVector text(scenery::kDescriptionSize, 0);
    for (int i = 0; i < 30 && first + i < 256; ++i)
      text[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(first + i);
    files.push_back(SceneryBuilder().descriptionBytes(text).build());
  }
  expectJsonHoldsTheListing(files);
}

TEST(JsonOutput, EveryDamagedFileStillGivesADocument) {
  const ByteVector good = demo();
  ScopedTempDir dir;
  std::string names;
  // 0, 10 and 41 bytes cut the header short, 42 leaves the header alone, and 1331 lacks just the
  // last byte of the demo's 1332.
  for (std::size_t length : {0u, 10u, 41u, 42u, 80u, 500u, 1000u, 1331u}) {
    std::string name = "T" + std::to_string(length) + ".SC1";
    scenery::testing::writeFile(dir / name, scenery::testing::truncatedAt(good, length));
    names += " " + name;
  }
  // Status 1 tells of the problems, yet all eight files must still be written out; the script then
  // counts the documents, so a file that was skipped would be noticed.
  ASSERT_EQ(runIn(dir, quoted(SCNLIST_PATH) + " --json" + names + " >lines.json"), 1);
  // One document a line, each loading, each with its problems.
  EXPECT_EQ(runIn(dir,
                  "python3 -c 'import json, sys\n"
                  "docs = [json.loads(line) for line in sys.stdin]\n"
                  "assert len(docs) == 8 and all(doc[\"problems\"] for doc in docs)' "
                  "<lines.json"),
            0);
}

TEST(JsonOutput, IsOneLineOfValidJsonForEveryTruncation) {
  const ByteVector good = demo();
  for (std::size_t length = 0; length <= good.size(); ++length) {
    SCOPED_TRACE(length);
    // The name holds a quote, a backslash, a control byte and a byte that is not valid UTF-8, each
    // of which would spoil the JSON if written unchanged.
    InspectedScenery scenery =
        inspect("T\"\\\x01\xff", scenery::testing::truncatedAt(good, length));
    testing::Written written =
        testing::capture([&](std::FILE* out) { return writeJson(scenery, out); });
    // The loop includes the full length, so the one undamaged case is tested beside the cut ones.
    EXPECT_EQ(written.status, length == good.size() ? 0 : 1);
    EXPECT_EQ(checkers::jsonError(written.text), "");
    // The first line break must also be the last character. An empty text would slip through, as
    // both sides would then be npos, but jsonError has refused it by this point.
    EXPECT_EQ(written.text.find('\n'), written.text.size() - 1);
  }
  // The checker the fuzz target relies on refuses what is not JSON.
  for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "\"\x01\"", "\"\\x\"", "01", "1.", "-",
                          "nul", "{} {}", "{\"a\" 1}", "[1 2]", "\"\\u12g4\""}) {
    // Among these are a comma before a closing bracket, a raw control byte in a string, a leading
    // zero, a number ending in its point and two documents in one text, which lenient parsers may
    // accept.
    SCOPED_TRACE(bad);
    EXPECT_NE(checkers::jsonError(bad), "");
  }
  // Guards against a checker that refuses everything: spaces around the document, a signed
  // exponent and escapes are all valid.
  EXPECT_EQ(checkers::jsonError(" {\"a\": [1, -0.5e+3, true, null, \"\\u00e9\\n\"]} "), "");
}

}  // namespace
}  // namespace lister
