/*
 * Tests the plain listing from end to end: each test builds a scenery in memory, has it written
 * and listed under the name TEST.SC1, and compares the status, the listing and the messages. Most
 * look at one section, through linesOf, which also insists that the run succeeded without
 * messages. Navaids, timing gates and objects get tables of their own, as the text of their lines
 * depends on the record's kind or length. The last tests work with names on disk: odd, absent, cut
 * short, or not regular files.
 */
#include "lister/scenery_lister.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "builders/scenery_builder.h"
#include "lister/inspected_scenery.h"
#include "lister/source_file.h"
#include "scenery/layout.h"
#include "tests/lister/listing_capture.h"
#include "tests/support/temp_dir.h"

namespace lister {
namespace {

using scenery::SectionKind;
using scenery::testing::ByteVector;
using scenery::testing::Record;
using scenery::testing::SceneryBuilder;
using testing::kSeparator;
using testing::listFile;
using testing::sectionLines;

// 100.0711 units above raw zero, and 199.3289 below it: listed as
// 16484.0712 and 16184.6711; as coarse words 100 and -199.
constexpr scenery::RawCoordinate kU = 0x00641234;
// The high word is -200 and the low word 0xABCD is about 0.6711, together -199.3289. The literal
// is too large for a positive 32-bit integer, hence the cast. As its fraction is over a half, the
// coarse word rounds up to -199, while kU's small fraction rounds down to 100.
constexpr scenery::RawCoordinate kV = static_cast<scenery::RawCoordinate>(0xFF38ABCD);
constexpr scenery::Location kAt{kU, kV};

// The lines of a listing of `file` for one section, the listing complete.
std::string linesOf(SectionKind section, const ByteVector& file) {
  // The checks here do not stop the test; a failed run then shows both its status and the lines it
  // lacks.
  testing::Listed listed = listFile(file);
  EXPECT_EQ(listed.status, kExitSuccess);
  EXPECT_EQ(listed.err, "");
  return sectionLines(listed.out, section);
}

// The record is alone in its section, so its line starts with "[   1]".
std::string linesOf(SectionKind section, const Record& record) {
  return linesOf(section, SceneryBuilder().add(section, record).build());
}

// The marker beacon shows coarse words, 16384 + 100 and 16384 - 199, so its position is in whole
// units: 16185 where the other lines have 16184.6711. Records without a name after their position
// still end in a space.
TEST(ListScenery, ListsAWholeFile) {
  ByteVector file =
      SceneryBuilder()
          .description("Small town")
          .centre(kAt)
          .boundary(1000)
          .add(SectionKind::Navaids,
               {scenery::testing::navaid(scenery::kNavaidNdb, kAt),
                scenery::testing::navaid(scenery::kNavaidMarkerBeacon, kAt, 250)})
          .add(SectionKind::Roads, {scenery::testing::plainRecord(SectionKind::Roads, kAt),
                                    scenery::testing::plainRecord(SectionKind::Roads, {0, 0})})
          .add(SectionKind::Objects, scenery::testing::object(0x21, kAt))
          .build();
  testing::Listed listed = listFile(file);
  EXPECT_EQ(listed.status, kExitSuccess);
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(listed.out,
            "\nFile: TEST.SC1 : Small town"
            "\nScenery Center Location = 16484.0712:16184.6711, "
            "\nBoundary = 159 miles\n"
            "[1] Navaids:\n"
            "[   1] Loc = 16484.0712:16184.6711 NDB\n"
            "[   2] Loc = 16484:16185 Middle Marker\n" +
                kSeparator + "[2] Polygons:\n" + kSeparator + "[3] Rivers:\n" + kSeparator +
                "[4] Roads:\n"
                "[   1] Loc = 16484.0712:16184.6711 \n"
                "[   2] Loc = 16384.0000:16384.0000 \n" +
                kSeparator + "[5] Lines:\n" + kSeparator + "[6] Runways:\n" + kSeparator +
                "[7] Mountains:\n" + kSeparator + "[8] Timing Gates:\n" + kSeparator +
                "[9] Objects:\n"
                "[   1] Loc = 16484.0712:16184.6711 Radio Tower\n" +
                kSeparator);
}

TEST(ListScenery, ListsHeaderFields) {
  // The miles in these rows agree with the boundary divided by 6.28 with the fraction dropped:
  // 1000 gives 159.2, listed as 159, and 628 gives exactly 100. The wrap rows take raw values on
  // both sides of zero: -1073741827 lists as 0.0000 and -1073741828, one lower, as 65536.0000.
  static const struct {
    const char* name;
    scenery::Location centre;
    std::uint16_t boundary;
    const char* expected;
  } kCases[] = {
      {"u before v", kAt, 1000,
       "\nScenery Center Location = 16484.0712:16184.6711, \nBoundary = 159 miles\n"},
      {"zero",
       {0, 0},
       0,
       "\nScenery Center Location = 16384.0000:16384.0000, \nBoundary = 0 miles\n"},
      {"wrap edges",
       {INT32_MIN, -1073741827},
       656,
       "\nScenery Center Location = 49152.0001:0.0000, \nBoundary = 104 miles\n"},
      {"wrapped",
       {-1073741828, 0x12345678},
       628,
       "\nScenery Center Location = 65536.0000:21044.3378, \nBoundary = 100 miles\n"},
      {"widest boundary",
       {0, 0},
       65535,
       "\nScenery Center Location = 16384.0000:16384.0000, \nBoundary = 10435 miles\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::Listed listed =
        listFile(SceneryBuilder().centre(c.centre).boundary(c.boundary).build());
    // The description is empty, so the header text follows the file name directly. Cutting at the
    // first section's title leaves the sections out of the comparison.
    EXPECT_EQ(listed.out.substr(0, listed.out.find("[1] Navaids:")),
              std::string("\nFile: TEST.SC1 : ") + c.expected);
  }
}

TEST(ListScenery, ListsEveryNavaidKind) {
  // Coarse words and body positions disagree, so each line shows which it used.
  auto bodyNavaid = [](std::uint8_t kind) {
    // Byte 9 holds the kind, and the body has v at 12 and u at 16. Had the coarse words 1 and 2
    // been used, the line would show 16385:16386.
    return Record(24).byteAt(9, kind).le32At(16, kU).le32At(12, kV).coarse(1, 2);
  };
  // The body is filled with kU and kV here too, so a line made from the body by mistake would show
  // 16484.0712 and fail.
  auto coarseNavaid = [](std::uint8_t kind, std::uint8_t marker, std::uint16_t u, std::uint16_t v) {
    return Record(24)
        .byteAt(9, kind)
        .byteAt(10, marker)
        .le32At(16, kU)
        .le32At(12, kV)
        .le16At(3, u)
        .le16At(5, v);
  };
  // Coarse words are signed and get 16384 added, with a wrap below zero: 0xC000 is -16384 and
  // lists as 0, 0xBFFF is -16385 and lists as 65535, and 0xFFFF is -1 and lists as 16383. The
  // marker type in byte 10 matters for kind 37 alone, so 246 on a VOR still lists as VOR.
  static const struct {
    const char* name;
    Record record;
    const char* line;
  } kCases[] = {
      {"NDB", bodyNavaid(5), "[   1] Loc = 16484.0712:16184.6711 NDB\n"},
      {"VOR", bodyNavaid(29), "[   1] Loc = 16484.0712:16184.6711 VOR\n"},
      {"ILS", bodyNavaid(79), "[   1] Loc = 16484.0712:16184.6711 ILS\n"},
      {"unknown", bodyNavaid(6),
       "[   1] Loc = 16484.0712:16184.6711 **** Unknown Object Type ****\n"},
      {"marker type on a VOR", bodyNavaid(29).byteAt(10, 246),
       "[   1] Loc = 16484.0712:16184.6711 VOR\n"},
      {"SEE object", coarseNavaid(11, 0, 0x0000, 0xC000), "[   1] Loc = 16384:0 SEE Object\n"},
      {"inner", coarseNavaid(37, 246, 0x0000, 0xBFFF), "[   1] Loc = 16384:65535 Inner Marker\n"},
      {"outer", coarseNavaid(37, 248, 0xC000, 0xFFFF), "[   1] Loc = 0:16383 Outer Marker\n"},
      {"middle", coarseNavaid(37, 250, 0xFFFF, 0x0000), "[   1] Loc = 16383:16384 Middle Marker\n"},
      {"unknown marker", coarseNavaid(37, 247, 0xBFFF, 0xC000),
       "[   1] Loc = 65535:0 **** Unknown Marker Type *****\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linesOf(SectionKind::Navaids, c.record), c.line);
  }
}

TEST(ListScenery, ListsEachSectionsBodyLocation) {
  // In each row u lies eight bytes after v, though the listing shows u first; a swap of the two
  // would show in the line, as kU and kV differ.
  static const struct {
    SectionKind section;
    std::size_t uAt;
    std::size_t vAt;
    std::uint16_t length;
    const char* line;
  } kCases[] = {
      {SectionKind::Polygons, 19, 11, 26, "[   1] Loc = 16484.0712:16184.6711 \n"},
      {SectionKind::Rivers, 19, 11, 26, "[   1] Loc = 16484.0712:16184.6711 \n"},
      {SectionKind::Roads, 19, 11, 26, "[   1] Loc = 16484.0712:16184.6711 \n"},
      {SectionKind::Lines, 19, 11, 23, "[   1] Loc = 16484.0712:16184.6711 \n"},
      {SectionKind::Runways, 32, 24, 40, "[   1] Loc = 16484.0712:16184.6711 \n"},
      {SectionKind::Mountains, 25, 17, 30, "[   1] Loc = 16484.0712:16184.6711 \n"},
      {SectionKind::TimingGates, 25, 17, 57, "[   1] Loc = 16484.0712:16184.6711 \n"},
      {SectionKind::Objects, 27, 19, 35,
       "[   1] Loc = 16484.0712:16184.6711 Rect. Building Flat Roof\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(scenery::sectionLayout(c.section).name);
    // The coarse words disagree with the body on purpose, so a line made from them would read
    // 16385:16386.
    Record record = Record(c.length).le32At(c.uAt, kU).le32At(c.vAt, kV).coarse(1, 2);
    // Objects have their kind at 15. Left at zero it would list as an unknown type; 2 is the
    // lowest kind with a name.
    if (c.section == SectionKind::Objects) record.le16At(15, 2);
    EXPECT_EQ(linesOf(c.section, record), c.line);
  }
}

TEST(ListScenery, ListsTimingGatesByLength) {
  // Only the length tells the two sorts apart here. The gate lists its body position, while
  // lengths 34, 56 and 58, the last two on either side of a gate's 57, list coarse words and the
  // SEE Object text. The second record has its u word set to 0xC000, listed as 0, and its v word
  // left at zero, listed as 16384.
  ByteVector file = SceneryBuilder()
                        .add(SectionKind::TimingGates,
                             {scenery::testing::timingGate(kAt),
                              Record(34).le32At(25, kU).le32At(17, kV).le16At(3, 0xC000),
                              scenery::testing::timingSeeObject(kAt, 56),
                              scenery::testing::timingSeeObject(kAt, 58)})
                        .build();
  EXPECT_EQ(linesOf(SectionKind::TimingGates, file),
            "[   1] Loc = 16484.0712:16184.6711 \n"
            "[   2] Loc = 0:16384  SEE Object\n"
            "[   3] Loc = 16484:16185  SEE Object\n"
            "[   4] Loc = 16484:16185  SEE Object\n");
}

TEST(ListScenery, NamesEveryObjectKind) {
  static const char* const kTypeNames[] = {
      "Rect. Building Flat Roof",
      "Rect. Building Peaked Roof",
      "'L' Building Flat Roof",
      "'L' Building Peaked Roof",
      "Rev. 'L' Building Flat Roof",
      "Rev. 'L' Building Peaked Roof",
      "'T' Building Flat Roof",
      "'T' Building Peaked Roof",
      "'U' Building Flat Roof",
      "'U' Building Peaked Roof",
      "'H' Building Flat Roof",
      "'H' Building Peaked Roof",
      "Multi-side Building Flat Roof",
      "Multi-side Building Peaked Roof",
      "Control Tower",
      "Radio Tower",
      "Windsock",
      "Bridge",
      "Suspension Bridge",
      "Coniferous Tree",
      "Deciduous Tree",
      "Automobile",
      "Fuel Box",
      "Thermal Generator",
  };
  // 0 and 1 lie below the first named kind and 50 is just past the last. 0x0102 has a low byte of
  // 2, so it would be named as a building if only one byte were read.
  static const struct {
    std::uint16_t kind;
    const char* name;
  } kUnknownKinds[] = {
      {0, "****Unknown type****"},      {1, "****Unknown type****"},
      {50, "****Unknown type****"},     {0x0102, "****Unknown type****"},
      {0xFFFF, "****Unknown type****"},
  };
  auto expectNamed = [](std::uint16_t kind, const char* name) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(linesOf(SectionKind::Objects, scenery::testing::object(kind, {0, 0})),
              std::string("[   1] Loc = 16384.0000:16384.0000 ") + name + "\n");
  };
  // Kinds go in pairs that share a name: 2 and 3 are the first, 32 and 33 are both Radio Tower,
  // and the 24 names end at kind 49. The order of the table therefore matters, and a name put in
  // the middle would shift those after it.
  std::uint16_t kind = 2;
  for (const char* name : kTypeNames) {
    expectNamed(kind++, name);
    expectNamed(kind++, name);
  }
  for (const auto& c : kUnknownKinds) expectNamed(c.kind, c.name);
}

TEST(ListScenery, NumbersRestartInEverySection) {
  ByteVector file =
      SceneryBuilder()
          .add(SectionKind::Rivers, {scenery::testing::plainRecord(SectionKind::Rivers, kAt),
                                     scenery::testing::plainRecord(SectionKind::Rivers, kAt)})
          .add(SectionKind::Roads, scenery::testing::plainRecord(SectionKind::Roads, kAt))
          .build();
  // One listing serves both checks, so the roads are seen to start again at 1 after two rivers in
  // the same run.
  testing::Listed listed = listFile(file);
  EXPECT_EQ(sectionLines(listed.out, SectionKind::Rivers),
            "[   1] Loc = 16484.0712:16184.6711 \n[   2] Loc = 16484.0712:16184.6711 \n");
  EXPECT_EQ(sectionLines(listed.out, SectionKind::Roads), "[   1] Loc = 16484.0712:16184.6711 \n");
}

// A record too short for the fields a line shows lists them as zero, not
// as what the record before it left behind.
TEST(ListScenery, ShortRecordsListMissingFieldsAsZero) {
  // The full record comes first in each section, so values left over from it would show in the
  // second line. A 7-byte object has neither position nor kind, and the 30-byte runway ends before
  // its u, which starts at 32.
  ByteVector file =
      SceneryBuilder()
          .add(SectionKind::Objects, {scenery::testing::object(0x20, kAt), Record(7)})
          .add(SectionKind::Runways, {Record(40).le32At(32, kU).le32At(24, kV), Record(30)})
          .build();
  EXPECT_EQ(linesOf(SectionKind::Objects, file),
            "[   1] Loc = 16484.0712:16184.6711 Radio Tower\n"
            "[   2] Loc = 16384.0000:16384.0000 ****Unknown type****\n");
  EXPECT_EQ(linesOf(SectionKind::Runways, file),
            "[   1] Loc = 16484.0712:16184.6711 \n"
            "[   2] Loc = 16384.0000:16384.0000 \n");
}

TEST(ListScenery, AcceptsRecordsOfTheLimitLengths) {
  // These are the two ends of the accepted range, 7 to 16391. The shortest has no room for a
  // position and lists as raw zero, while the longest still lists its own, and the section's end
  // is found behind it.
  ByteVector file =
      SceneryBuilder()
          .add(SectionKind::Polygons, {Record(7), Record(16391).le32At(19, kU).le32At(11, kV)})
          .build();
  EXPECT_EQ(linesOf(SectionKind::Polygons, file),
            "[   1] Loc = 16384.0000:16384.0000 \n"
            "[   2] Loc = 16484.0712:16184.6711 \n");
}

TEST(ListScenery, ListsAFileOfTheFormatsFullSize) {
  // 42 + 31 + 9 end bytes leave 65453 bytes: 2844 records of 23 and one of 41.
  SceneryBuilder builder;
  // The records of 23 bytes take 2844 * 23 = 65412, and the last one's 41 make up the 65453.
  for (int i = 0; i < 2844; ++i)
    builder.add(SectionKind::Lines, scenery::testing::plainRecord(SectionKind::Lines, kAt, 23));
  builder.add(SectionKind::Lines, scenery::testing::plainRecord(SectionKind::Lines, {0, 0}, 41));
  ByteVector file = builder.build();
  // Checks the sum above before anything is listed: if a builder's record or header changed its
  // size, the file would no longer sit exactly at the limit.
  ASSERT_EQ(file.size(), scenery::kMaxFileSize);
  std::string lines = linesOf(SectionKind::Lines, file);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2845);
  // Both final lines are 36 characters long, line break included, so 72 covers the two. The last
  // record has another position, which shows that the end of the file itself was reached. Numbers
  // of four digits fill the brackets without padding.
  EXPECT_EQ(lines.substr(lines.size() - 72),
            "[2844] Loc = 16484.0712:16184.6711 \n[2845] Loc = 16384.0000:16384.0000 \n");
}

TEST(ListScenery, EmptySectionsShowTitleAndSeparator) {
  testing::Listed listed = listFile(SceneryBuilder().description("x").build());
  EXPECT_EQ(listed.status, kExitSuccess);
  // Compared as one text, so the order of the nine sections, their titles and the absence of
  // anything between or after them are tested together.
  std::string sections = listed.out.substr(listed.out.find("[1] Navaids:"));
  EXPECT_EQ(sections, "[1] Navaids:\n" + kSeparator + "[2] Polygons:\n" + kSeparator +
                          "[3] Rivers:\n" + kSeparator + "[4] Roads:\n" + kSeparator +
                          "[5] Lines:\n" + kSeparator + "[6] Runways:\n" + kSeparator +
                          "[7] Mountains:\n" + kSeparator + "[8] Timing Gates:\n" + kSeparator +
                          "[9] Objects:\n" + kSeparator);
}

// `text` may have at most kDescriptionSize characters, as the copy does not check. Shorter texts
// are filled up with zeros; one of exactly 31 characters leaves no zero to end it. Zeros inside
// the text are kept.
ByteVector descriptionBytes(const std::string& text) {
  ByteVector bytes(scenery::kDescriptionSize, 0);
  std::copy(text.begin(), text.end(), bytes.begin());
  return bytes;
}

std::string listedDescription(const testing::Listed& listed) {
  const std::string start = "\nFile: TEST.SC1 : ";
  std::size_t end = listed.out.find("\nScenery Center Location = ");
  EXPECT_EQ(listed.out.compare(0, start.size(), start), 0);
  EXPECT_NE(end, std::string::npos);
  // If the end mark is missing, the count is still very large and the rest of the listing is
  // returned, so the failure message shows what came instead.
  return listed.out.substr(start.size(), end - start.size());
}

TEST(ListScenery, CopiesTheDescriptionToItsZeroByte) {
  // The length 12 is given because the string would otherwise end at its inner zero, and the
  // padding, which must not be listed, would never reach the file.
  static const struct {
    const char* name;
    ByteVector description;
    const char* listed;
  } kCases[] = {
      {"to the zero", descriptionBytes(std::string("Town\0Padding", 12)), "Town"},
      {"empty", descriptionBytes(""), ""},
      // Without a zero the copy runs on into the sections: here nine end
      // bytes ('y'), then the end of the file.
      {"to the end of the file", descriptionBytes(std::string(31, 'A')),
       "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAyyyyyyyyy"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::Listed listed = listFile(SceneryBuilder().descriptionBytes(c.description).build());
    EXPECT_EQ(listed.status, kExitSuccess);
    EXPECT_EQ(listedDescription(listed), c.listed);
  }
}

TEST(ListScenery, ReachesTheDescriptionThroughItsOffset) {
  ByteVector file = SceneryBuilder().description("Elsewhere").build();
  // The description normally starts right behind the 42-byte header, so 44 skips its first two
  // letters. A listing that assumed the fixed place would still show the whole word.
  scenery::testing::setLe16At(file, scenery::kDescriptionOffsetAt, 44);  // "sewhere"
  EXPECT_EQ(listedDescription(listFile(file)), "sewhere");
}

TEST(ListScenery, EscapesControlBytesOnlyForATerminal) {
  // The literal is split after \x9b because the digit 1 would otherwise be read as part of the hex
  // number.
  const std::string raw =
      "\x1b[2J\a\x7f\tok\x9b"
      "1m\xe9~\xc3\xa9";
  ByteVector file = SceneryBuilder().descriptionBytes(descriptionBytes(raw)).build();
  EXPECT_EQ(listedDescription(listFile(file, DescriptionBytes::Exact)), raw);
  // Bytes below 0x20, 0x7F and the lone high bytes 0x9B and 0xE9 are escaped. The pair 0xC3 0xA9
  // is a valid UTF-8 letter and stays, as does the tilde.
  EXPECT_EQ(listedDescription(listFile(file, DescriptionBytes::EscapeControls)),
            "\\x1B[2J\\x07\\x7F\\x09ok\\x9B1m\\xE9~\xc3\xa9");
}

// A file's name is shown as its description is: escaped in a listing for
// a terminal, as it is in one for a file, and always escaped in messages,
// which may reach a terminal wherever the listing goes.
TEST(ListScenery, ShowsOddNamesSafely) {
  const struct {
    std::string name;
    std::string shown;
  } kCases[] = {
      {"\x1b[2JT.SC1", "\\x1B[2JT.SC1"},
      {"a\nb.SC1", "a\\x0Ab.SC1"},
      {"\x9b"
       "31mC1.SC1",
       "\\x9B31mC1.SC1"},
      {"caf\xe9.SC1", "caf\\xE9.SC1"},
      {"Z\xc3\xbcrich.SC1", "Z\xc3\xbcrich.SC1"},
  };
  scenery::testing::ScopedTempDir dir;
  // The names are used relative to the current directory, so the messages show them without the
  // temporary path. Local objects are destroyed in reverse order, so `inDir` goes while `dir`
  // still exists.
  scenery::testing::ScopedWorkingDirectory inDir(dir.path());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.shown);
    // Listed before the file is written, to get the message for a missing one. The default, Exact,
    // is in force here, and the name in the message is escaped all the same.
    testing::Listed missing = testing::listNamed(c.name.c_str());
    EXPECT_EQ(missing.err,
              "Unable to open source file " + c.shown + " : No such file or directory\n");
    scenery::testing::writeFile(dir / c.name, SceneryBuilder().build());
    for (DescriptionBytes bytes : {DescriptionBytes::Exact, DescriptionBytes::EscapeControls}) {
      testing::Listed listed = testing::listNamed(c.name.c_str(), bytes);
      // Picks the form expected in the listing, which unlike the message depends on the mode. For
      // the UTF-8 name both forms are equal.
      const std::string& name = bytes == DescriptionBytes::Exact ? c.name : c.shown;
      EXPECT_EQ(listed.out.rfind("\nFile: " + name + " : ", 0), 0u) << listed.out;
    }
  }
}

TEST(ListScenery, ReportsAFileThatCannotBeOpened) {
  scenery::testing::ScopedTempDir dir;
  scenery::testing::ScopedWorkingDirectory inDir(dir.path());
  testing::Listed listed = testing::listNamed("NOPE.SC1");
  EXPECT_EQ(listed.status, kExitFailure);
  // Nothing is listed before the file is open, so not even the line with its name appears.
  EXPECT_EQ(listed.out, "");
  EXPECT_EQ(listed.err, "Unable to open source file NOPE.SC1 : No such file or directory\n");
}

TEST(ListScenery, ReportsAShortHeader) {
  ByteVector file = SceneryBuilder().build();
  // The last length is 41, one byte short of a full header; 0 is an empty file, which opens
  // without trouble and fails at the read.
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, scenery::kHeaderSize - 1}) {
    SCOPED_TRACE(length);
    testing::Listed listed = listFile(scenery::testing::truncatedAt(file, length));
    EXPECT_EQ(listed.status, kExitFailure);
    // Unlike with a file that cannot be opened, the name has already been listed when the read
    // fails, and the output stops there.
    EXPECT_EQ(listed.out, "\nFile: TEST.SC1 : ");
    EXPECT_EQ(listed.err, "\nRead Failed to TEST.SC1: Unexpected end of file\n");
  }
}

// Runs `call`, which must return at once. Should it wait on the FIFO
// `name` instead, the test fails, and a writer opened and closed again
// lets it go on.
template <typename Call>
auto releasedIfItWaits(const char* name, Call call) {
  // The launch policy puts the call on its own thread; a deferred call would not start until
  // get(), and the time limit would measure nothing. The call may capture by reference, since this
  // function waits for its end before returning.
  std::future<decltype(call())> result = std::async(std::launch::async, call);
  if (result.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
    ADD_FAILURE() << "waited on " << name;
    // A reader blocked while opening a FIFO goes on once a writer opens it, and the close then
    // gives it an end of file. O_NONBLOCK makes this open fail at once when no reader is there, so
    // the test itself cannot hang on it.
    int writer = ::open(name, O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  // Needed even after a timeout: the future from std::async waits for its thread when destroyed,
  // so the call has to be released and cannot be left behind.
  return result.get();
}

// A FIFO without a writer, a device and a directory are refused at once,
// with the reason, by the listing and by the reading for --check, --json,
// --svg and --diff alike.
TEST(ListScenery, RefusesWhatIsNotARegularFileAtOnce) {
  scenery::testing::ScopedTempDir dir;
  ASSERT_EQ(::mkfifo((dir / "PIPE.SC1").c_str(), 0600), 0);
  // A link, so the refusal must look at what the name leads to. Reading the device would bring
  // zeros without end.
  std::filesystem::create_symlink("/dev/zero", dir / "ZERO.SC1");
  std::filesystem::create_directory(dir / "DIR.SC1");
  // The current directory belongs to the whole process, so it also holds for the thread that runs
  // the call and for the writer that releases it.
  scenery::testing::ScopedWorkingDirectory inDir(dir.path());
  static const struct {
    const char* name;
    const char* reason;
  } kCases[] = {
      {"PIPE.SC1", "Not a regular file"},
      {"ZERO.SC1", "Not a regular file"},
      {"DIR.SC1", "Is a directory"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::Listed listed = releasedIfItWaits(c.name, [&] { return testing::listNamed(c.name); });
    EXPECT_EQ(listed.status, kExitFailure);
    // An empty listing shows that the refusal comes before the line with the file's name, as for a
    // file that does not exist.
    EXPECT_EQ(listed.out, "");
    EXPECT_EQ(listed.err,
              std::string("Unable to open source file ") + c.name + " : " + c.reason + "\n");
    // Set by the call on the other thread and read after get() has returned, so the two do not
    // overlap.
    int error = 0;
    EXPECT_FALSE(
        releasedIfItWaits(c.name, [&] { return readInspected(c.name, error).has_value(); }));
    EXPECT_EQ(sourceErrorText(error), c.reason);
  }
}

}  // namespace
}  // namespace lister
