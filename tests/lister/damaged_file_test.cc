// Files outside the layout: each damaged section is reported once, its
// listing ends at the damage, and the other sections are still listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "builders/scenery_builder.h"
#include "lister/scenery_lister.h"
#include "scenery/layout.h"
#include "tests/lister/listing_capture.h"

namespace lister {
namespace {

using scenery::SectionKind;
using scenery::testing::ByteVector;
using scenery::testing::plainRecord;
using scenery::testing::recordOffsets;
using scenery::testing::SceneryBuilder;
using testing::kSeparator;
using testing::listFile;
using testing::sectionLines;

// The listing adds 16384 to the whole units in the upper 16 bits: 0x0064 is 100 and prints as
// 16484, 0x0002 prints as 16386.
constexpr scenery::Location kAt{0x00641234, 0x00020000};
constexpr char kLine[] = "[   1] Loc = 16484.0712:16386.0000 \n";
constexpr char kObjectLine[] = "[   1] Loc = 16484.0712:16386.0000 Windsock\n";

// Rivers gets two records so that damage to the second leaves one good line to expect. Roads and
// Objects get one each, and Objects comes last, so cutting the file's tail damages that section
// alone.
ByteVector fixture() {
  return SceneryBuilder()
      .add(SectionKind::Rivers,
           {plainRecord(SectionKind::Rivers, kAt), plainRecord(SectionKind::Rivers, kAt)})
      .add(SectionKind::Roads, plainRecord(SectionKind::Roads, kAt))
      .add(SectionKind::Objects, scenery::testing::object(0x22, kAt))
      .build();
}

// Counts the separators in a listing. Comparing the count with kSectionCount shows that the lister
// went through all sections, including empty and damaged ones.
std::size_t separators(const std::string& listing) {
  std::size_t count = 0;
  for (std::size_t at = listing.find(kSeparator); at != std::string::npos;
       at = listing.find(kSeparator, at + 1))
    ++count;
  return count;
}

std::string at(std::size_t offset) {
  return std::to_string(offset);
}

TEST(DamagedFile, ReportsTheSectionAndGoesOn) {
  const ByteVector good = fixture();
  const std::size_t secondRiver = recordOffsets(good, SectionKind::Rivers)[1];
  const std::size_t object = recordOffsets(good, SectionKind::Objects)[0];
  const std::size_t roadsEntry = scenery::sectionLayout(SectionKind::Roads).entryAt;

  struct Case {
    const char* name;
    ByteVector file;
    SectionKind damaged;
    std::string lines;  // what the damaged section still lists
    std::string message;
  };
  // Works on a copy of the good file, so each case carries exactly one fault. The length changed
  // is the second river's, which is why kLine, the first river, is still expected.
  auto withLength = [&](std::uint16_t length) {
    ByteVector file = good;
    scenery::testing::setLe16At(file, secondRiver + scenery::kLengthAt, length);
    return file;
  };
  // Changes only the Roads entry in the header; the Roads records stay where they were, but the
  // lister can no longer reach them.
  auto withRoadsAt = [&](std::uint16_t offset) {
    ByteVector file = good;
    scenery::testing::setLe16At(file, roadsEntry, offset);
    return file;
  };
  // The cases sit on the edges of each rule. Lengths 6 and 16392 are one outside 7..16391, and an
  // offset equal to the file's size is the first that points at no byte. A cut at object + 3
  // leaves 3 bytes of a 7-byte head; one at object + 20 leaves the head whole but only 20 of the
  // record's 35 bytes. Dropping just the last byte keeps the record complete, so its line is still
  // listed.
  const Case kCases[] = {
      {"length 6", withLength(6), SectionKind::Rivers, kLine,
       "SCNLIST: Rivers section: record length 6 at file offset " + at(secondRiver) +
           " is outside 7..16391\n"},
      {"length 0", withLength(0), SectionKind::Rivers, kLine,
       "SCNLIST: Rivers section: record length 0 at file offset " + at(secondRiver) +
           " is outside 7..16391\n"},
      {"length 16392", withLength(16392), SectionKind::Rivers, kLine,
       "SCNLIST: Rivers section: record length 16392 at file offset " + at(secondRiver) +
           " is outside 7..16391\n"},
      {"offset past the end", withRoadsAt(65000), SectionKind::Roads, "",
       "SCNLIST: Roads section: section offset 65000 is at or past the end of the file\n"},
      {"offset at the end", withRoadsAt(static_cast<std::uint16_t>(good.size())),
       SectionKind::Roads, "",
       "SCNLIST: Roads section: section offset " + at(good.size()) +
           " is at or past the end of the file\n"},
      {"end byte missing", scenery::testing::truncatedAt(good, good.size() - 1),
       SectionKind::Objects, kObjectLine,
       "SCNLIST: Objects section: the file ends at offset " + at(good.size() - 1) +
           " before the section's end byte\n"},
      {"head cut short", scenery::testing::truncatedAt(good, object + 3), SectionKind::Objects, "",
       "SCNLIST: Objects section: record head at file offset " + at(object) +
           " is cut short by the end of the file; the section's end byte is missing\n"},
      {"body cut short", scenery::testing::truncatedAt(good, object + 20), SectionKind::Objects, "",
       "SCNLIST: Objects section: record of length 35 at file offset " + at(object) +
           " is cut short by the end of the file; the section's end byte is missing\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::Listed listed = listFile(c.file);
    EXPECT_EQ(listed.status, kExitFailure);
    // Compared whole, so a second message for the same damage would fail here.
    EXPECT_EQ(listed.err, c.message);
    EXPECT_EQ(sectionLines(listed.out, c.damaged), c.lines);
    EXPECT_EQ(separators(listed.out), scenery::kSectionCount);
    // The damaged section was compared with its own expected lines above; the others must list as
    // in the good file.
    if (c.damaged != SectionKind::Roads) {
      EXPECT_EQ(sectionLines(listed.out, SectionKind::Roads), kLine);
    }
    if (c.damaged != SectionKind::Objects) {
      EXPECT_EQ(sectionLines(listed.out, SectionKind::Objects), kObjectLine);
    }
  }
}

// The last section's end byte may be read as the start of a 7-byte head
// that the end of the file cuts short: that is the normal end.
TEST(DamagedFile, EndByteAtTheEndOfTheFileEndsNormally) {
  ByteVector file = fixture();
  // Without this the file would not end in the byte the test is about, and a pass would prove
  // nothing.
  ASSERT_EQ(file.back(), scenery::kEndByte);
  testing::Listed listed = listFile(file);
  EXPECT_EQ(listed.status, kExitSuccess);
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(sectionLines(listed.out, SectionKind::Objects), kObjectLine);
}

// Cuts the good file at each length from 0 to one byte short of whole. Each cut must be reported
// as a failure, since even the longest one loses the last section's end byte.
TEST(DamagedFile, TruncatedAtEveryLength) {
  const ByteVector good = fixture();
  for (std::size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    testing::Listed listed = listFile(scenery::testing::truncatedAt(good, length));
    ASSERT_EQ(listed.status, kExitFailure);
    // Below the header's size there are no section offsets to follow, so the read itself fails.
    // From there on the damage is told section by section, and all separators are printed.
    if (length < scenery::kHeaderSize) {
      EXPECT_EQ(listed.err, "\nRead Failed to TEST.SC1: Unexpected end of file\n");
    } else {
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // message begins with the prefix.
      EXPECT_EQ(listed.err.rfind("SCNLIST: ", 0), 0u) << listed.err;
      EXPECT_EQ(separators(listed.out), scenery::kSectionCount);
    }
  }
  // The uncut file succeeds, so the failures above come from the cuts.
  EXPECT_EQ(listFile(good).status, kExitSuccess);
}

// Puts four values in turn at each offset of the good file. Which changes count as damage is left
// open, since a byte may belong to a position or to a length; what must hold is that the program
// finishes with a known status.
TEST(DamagedFile, AnyByteChangedStillEndsTheListing) {
  const ByteVector good = fixture();
  for (std::size_t offset = 0; offset < good.size(); ++offset) {
    for (std::uint8_t value :
         {std::uint8_t{0x00}, std::uint8_t{0x06}, std::uint8_t{0x79}, std::uint8_t{0xFF}}) {
      SCOPED_TRACE(std::to_string(offset) + " = " + std::to_string(value));
      ByteVector file = good;
      scenery::testing::setByteAt(file, offset, value);
      testing::Listed listed = listFile(file);
      ASSERT_TRUE(listed.status == kExitSuccess || listed.status == kExitFailure);
      // Status and message go together: a failure without a reason, or a message with a success,
      // is an error either way round. A value equal to the byte already there leaves the good
      // file, which fits the rule too.
      EXPECT_EQ(listed.status == kExitFailure, !listed.err.empty()) << listed.err;
      EXPECT_EQ(separators(listed.out), scenery::kSectionCount);
    }
  }
}

}  // namespace
}  // namespace lister
