/*
 * Runs the structure checker over a small well-formed file and over copies damaged in one chosen
 * way, comparing the problems it reports by kind and offset. The fixture's exact layout matters,
 * as the expected offsets are written out as numbers. Further tests pin the wording of messages,
 * require a problem for every truncation, and hold the header-only check to the same first outside
 * offset that the full check reports.
 */
#include "scenery/structure_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "builders/scenery_builder.h"

namespace scenery {
namespace {

using testing::ByteVector;
using testing::plainRecord;
using testing::SceneryBuilder;

// Every record of the fixture shares this location, since the cases here turn on lengths and
// offsets alone.
constexpr Location kAt{0x00641234, 0x00020000};

// Rivers holds records at 75 and 101 and its end byte at 127; Roads a
// record at 128, its end byte at 154; Objects a record at 159, its end
// byte at 194, the file's last.
ByteVector fixture() {
  // The plain records are 26 bytes long, which gives 75, 101 and the end byte at 127; the object
  // takes 35, from 159 up to its end byte at 194. Changing a record's size here shifts the numbers
  // expected below.
  return SceneryBuilder()
      .add(SectionKind::Rivers,
           {plainRecord(SectionKind::Rivers, kAt), plainRecord(SectionKind::Rivers, kAt)})
      .add(SectionKind::Roads, plainRecord(SectionKind::Roads, kAt))
      .add(SectionKind::Objects, testing::object(0x22, kAt))
      .build();
}

// The file with its end offset set to its size, as a writer would leave it.
ByteVector sized(ByteVector file) {
  // The 16-bit field needs two bytes, so a file shorter than that comes back as it is.
  if (file.size() >= 2)
    testing::setLe16At(file, kEndOffsetAt, static_cast<std::uint16_t>(file.size()));
  return file;
}

// The part of a Problem the tables compare. Leaving out the rest keeps the rows short, and PrintTo
// lets a failed comparison show the problem's name and offset instead of raw bytes.
struct Found {
  ProblemKind kind;
  std::uint32_t offset;
  friend bool operator==(const Found&, const Found&) = default;
  friend void PrintTo(const Found& found, std::ostream* out) {
    *out << problemName(found.kind) << " at " << found.offset;
  }
};

// Keeps the checker's order, so a comparison fails on reordered problems as well as on wrong ones.
// The rows below list them by rising offset.
std::vector<Found> found(const ByteVector& file) {
  std::vector<Found> result;
  for (const Problem& problem : checkStructure(file))
    result.push_back({problem.kind, problem.offset});
  return result;
}

// Serves both as the failure message of the table test and as the text that the wording test
// compares.
std::string described(const ByteVector& file) {
  std::string text;
  for (const Problem& problem : checkStructure(file))
    text += std::to_string(problem.offset) + ": " + problemText(problem) + "\n";
  return text;
}

TEST(StructureCheck, FindsEachProblemAtItsOffset) {
  const ByteVector good = fixture();
  ASSERT_EQ(good.size(), 195u);
  // Each damaged file starts from a fresh copy of the good one, so no case inherits another's
  // damage.
  auto with16 = [&](std::size_t offset, std::uint16_t value) {
    ByteVector file = good;
    testing::setLe16At(file, offset, value);
    return file;
  };
  // The end offset still says 195 after this, so a mismatch is reported too unless the result goes
  // through sized().
  auto appended = [&](std::size_t count) {
    ByteVector file = good;
    file.resize(good.size() + count, 0x55);
    return file;
  };
  // Overwrites the description from 42 through 72 with a nonzero letter, leaving no zero byte in
  // that range to end it.
  ByteVector noZero = good;
  for (std::size_t i = 42; i < 73; ++i) testing::setByteAt(noZero, i, 'A');
  const std::size_t rivers = sectionLayout(SectionKind::Rivers).entryAt;
  const std::size_t roads = sectionLayout(SectionKind::Roads).entryAt;
  using K = ProblemKind;
  // The lengths are picked against the fixture's offsets. At 101 a length of 60 reaches 161, past
  // Roads at 128; at 159 a length of 100 reaches 259, past the size of 195. Cutting at 162 leaves
  // three bytes of the last record's head.
  const struct {
    const char* name;
    ByteVector file;
    std::vector<Found> problems;
  } kCases[] = {
      {"larger than 65535 bytes",
       appended(65536 - 195),
       {{K::EndOffsetMismatch, 0}, {K::UnclaimedBytes, 195}, {K::FileTooLarge, 65535}}},
      {"header cut short", testing::truncatedAt(good, 41), {{K::ShortHeader, 0}}},
      {"end offset", with16(kEndOffsetAt, 999), {{K::EndOffsetMismatch, 0}}},
      {"description outside",
       with16(kDescriptionOffsetAt, 5000),
       {{K::DescriptionOutsideFile, 4}, {K::UnclaimedBytes, 42}}},
      {"description past the end",
       with16(kDescriptionOffsetAt, 185),
       {{K::UnclaimedBytes, 42}, {K::DescriptionPastEnd, 185}}},
      {"description without its zero byte", noZero, {{K::DescriptionWithoutZero, 42}}},
      {"section offset outside",
       with16(roads, 65000),
       {{K::SectionOffsetOutsideFile, 14}, {K::UnclaimedBytes, 128}}},
      {"sections out of order",
       [&] {
         // Swapping the two entries leaves each pointing at a complete run of records with its end
         // byte, so nothing is unclaimed and the order is the only problem.
         ByteVector file = with16(rivers, 128);
         testing::setLe16At(file, roads, 75);
         return file;
       }(),
       {{K::SectionOutOfOrder, 14}}},
      {"sections overlapping",
       with16(roads, 75),
       {{K::SectionsOverlap, 14}, {K::UnclaimedBytes, 128}}},
      {"record length 6", with16(101 + kLengthAt, 6), {{K::RecordLengthOutOfRange, 101}}},
      {"record length 16392", with16(101 + kLengthAt, 16392), {{K::RecordLengthOutOfRange, 101}}},
      {"record past the next section",
       with16(101 + kLengthAt, 60),
       {{K::RecordPastNextSection, 101}}},
      {"record past the end of the file",
       with16(159 + kLengthAt, 100),
       {{K::RecordPastEndOfFile, 159}}},
      {"record head cut short",
       sized(testing::truncatedAt(good, 162)),
       {{K::RecordPastEndOfFile, 159}}},
      {"no end byte before the next section",
       with16(roads, 127),
       {{K::MissingEndByte, 127}, {K::UnclaimedBytes, 128}}},
      {"no end byte at the end of the file",
       sized(testing::truncatedAt(good, 194)),
       {{K::MissingEndByte, 194}}},
      {"bytes of no section", sized(appended(5)), {{K::UnclaimedBytes, 195}}},
  };
  // The undamaged fixture must give no problems, or the rows would not show what their own damage
  // causes.
  EXPECT_EQ(found(good), std::vector<Found>{});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(found(c.file), c.problems) << described(c.file);
  }
}

TEST(StructureCheck, WordsProblemsForMessages) {
  const ByteVector good = fixture();
  ByteVector file = good;
  // The record's length is damaged before the end offset, yet the message for offset 0 must come
  // first.
  testing::setLe16At(file, 101 + kLengthAt, 60);
  testing::setLe16At(file, kEndOffsetAt, 999);
  EXPECT_EQ(described(file),
            "0: the end offset 999 disagrees with the file size 195\n"
            "101: Rivers section: a record of length 60 runs past the start of the Roads "
            "section at 128\n");
  EXPECT_STREQ(problemName(ProblemKind::RecordLengthOutOfRange), "record-length");
}

TEST(StructureCheck, EveryTruncationIsFound) {
  const ByteVector good = fixture();
  for (std::size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    // Setting the end offset to the shortened size removes the easy mismatch, so the checker has
    // to notice the cut from the contents. Lengths 0 and 1 have no room for that field and are
    // passed unchanged.
    EXPECT_FALSE(checkStructure(sized(testing::truncatedAt(good, length))).empty());
  }
}

// An editor refuses a file by its header alone; that must be the first
// offset outside the file that the whole walk reports, whatever else the
// file holds: checked over every truncation, the fixture's offsets moved
// past its end one at a time and all at once.
TEST(StructureCheck, HeaderAloneFindsTheFirstOffsetOutsideTheFile) {
  const ByteVector good = fixture();
  std::vector<ByteVector> files;
  // Starts at kHeaderSize because a whole header is copied out of each file below. The last length
  // is the full size, where neither check may find an outside offset.
  for (std::size_t length = kHeaderSize; length <= good.size(); ++length)
    files.push_back(testing::truncatedAt(good, length));
  ByteVector allOutside = good;
  testing::setLe16At(allOutside, kDescriptionOffsetAt, 900);
  files.push_back(allOutside);
  for (const SectionLayout& section : kSections) {
    ByteVector file = good;
    testing::setLe16At(file, section.entryAt, 900);
    files.push_back(file);
    // Builds up in the shared copy while `file` starts afresh for each section. The values differ
    // per entry and fall as the entry's position rises: Roads, with its entry at 14, gets 786,
    // still far past the size of 195.
    testing::setLe16At(allOutside, section.entryAt,
                       static_cast<std::uint16_t>(800 - section.entryAt));
  }
  files.push_back(allOutside);
  for (const ByteVector& file : files) {
    SCOPED_TRACE(file.size());
    std::optional<Found> expected;
    // Other kinds may be reported earlier and are passed over; the first outside offset ends the
    // search, as the header check returns just one.
    for (const Problem& problem : checkStructure(file)) {
      if (problem.kind == ProblemKind::DescriptionOutsideFile ||
          problem.kind == ProblemKind::SectionOffsetOutsideFile) {
        expected = Found{problem.kind, problem.offset};
        break;
      }
    }
    SceneryHeader header;
    std::copy_n(file.begin(), kHeaderSize, header.bytes.begin());
    std::optional<Problem> first =
        firstOffsetOutsideFile(header, static_cast<std::uint32_t>(file.size()));
    // Fatal on a mismatch, because the comparison below dereferences `expected` whenever `first`
    // is set.
    ASSERT_EQ(first.has_value(), expected.has_value());
    if (first) {
      EXPECT_EQ((Found{first->kind, first->offset}), *expected);
    }
  }
}

}  // namespace
}  // namespace scenery
