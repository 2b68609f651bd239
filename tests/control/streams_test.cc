/*
 * Runs the whole editor on a TOWN.SC1 built in memory and checks how reading and writing the
 * scenery end. Each case puts its files into a fresh EditorHarness, feeds it the keys of one
 * command and looks at the exit status and the files left, and after a failure at the message line
 * and error output too. Failed reads and writes report a site number, so the tables pin the place
 * of the failure as well as its cause. A failed run has to leave the old scenery bytes and no
 * additional file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "editor/core/pass_outputs.h"
#include "tests/control/control_fixture.h"
#include "tests/support/editor_harness.h"

namespace scenery::testing {
namespace {

using Files = std::vector<std::string>;

// The section must hold at least one record, since back() on an empty list is undefined.
std::size_t lastRecordAt(const ByteVector& file, SectionKind section) {
  return recordOffsets(file, section).back();
}

TEST(SourceStream, DamagedSourceFailsAtTheSiteOfTheRead) {
  const ByteVector town = markedTown();
  const std::size_t lastObject = lastRecordAt(town, SectionKind::Objects);
  const std::size_t road = recordOffsets(town, SectionKind::Roads).front();
  // This helper and the next patch a copy, so no case inherits the damage of another.
  auto withLength = [&](std::size_t offset, std::uint16_t length) {
    ByteVector file = town;
    setLe16At(file, offset + kLengthAt, length);
    return file;
  };
  auto withHeaderWord = [&](std::size_t at, std::uint16_t value) {
    ByteVector file = town;
    setLe16At(file, at, value);
    return file;
  };
  static const char* kEndOfFile = "Unexpected end of file";
  // The site tells the stage of the read: 2609 the header, 2584 the description, 2641 a record's
  // head, 2652 its body. Length 6 is less than the 7-byte head and 16392 is too long, so both fail
  // at the head with EINVAL. Length 600 is accepted there, and the body then runs out of file. In
  // the same way a cut 4 bytes into the last object hits its head, and one 20 bytes in hits its
  // body.
  const struct {
    const char* name;
    ByteVector source;
    int site;
    const char* error;
  } kCases[] = {
      {"header cut short", truncatedAt(town, kHeaderSize - 1), 2609, kEndOfFile},
      {"empty file", {}, 2609, kEndOfFile},
      {"description past the end",
       withHeaderWord(kDescriptionOffsetAt, static_cast<std::uint16_t>(town.size() - 30)), 2584,
       kEndOfFile},
      {"head cut short", truncatedAt(town, lastObject + 4), 2641, kEndOfFile},
      {"length 6", withLength(road, 6), 2641, std::strerror(EINVAL)},
      {"length 16392", withLength(road, 16392), 2641, std::strerror(EINVAL)},
      {"body cut short", truncatedAt(town, lastObject + 20), 2652, kEndOfFile},
      {"body past the end", withLength(road, 600), 2652, kEndOfFile},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    editor.put("TOWN.SC1", c.source);
    EditorOutcome outcome = editor.run({"TOWN"}, "MY\r");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.messageLine, failureLine("Line " + std::to_string(c.site) +
                                               ", Unable to read source file TOWN.SC1:"));
    EXPECT_EQ(outcome.errorOutput, std::string(c.error) + "\n");
    EXPECT_EQ(editor.get("TOWN.SC1"), c.source);
    EXPECT_EQ(editor.files(), Files{"TOWN.SC1"});
  }
}

TEST(SourceStream, ReadsOddlyShapedSourcesToTheirEnd) {
  auto town = [](Record road) {
    SceneryBuilder builder;
    builder.add(SectionKind::Roads, road);
    return addMarkers(builder).build();
  };
  // A record of only its head is complete; a file whose description or
  // first section lies elsewhere is written in the standard shape.
  ByteVector headOnly = town(Record(7, 3));
  ByteVector moved = town(plainRecord(SectionKind::Roads, at(500, 500)));
  ByteVector elsewhere = moved;
  // Nine letters padded with zeros make one full description behind the old end, and the header is
  // then pointed at it. The expected output has it directly after the header, without the copy at
  // the end.
  elsewhere.insert(elsewhere.end(), {'E', 'L', 'S', 'E', 'W', 'H', 'E', 'R', 'E'});
  elsewhere.resize(elsewhere.size() + kDescriptionSize - 9, 0);
  setLe16At(elsewhere, kDescriptionOffsetAt, static_cast<std::uint16_t>(moved.size()));
  ByteVector elsewhereWritten = moved;
  std::copy_n(elsewhere.begin() + static_cast<std::ptrdiff_t>(moved.size()), kDescriptionSize,
              elsewhereWritten.begin() + kHeaderSize);
  ByteVector navaidsLater = moved;
  // One stray byte in front of Navaids pushes the sections back by one, so their header entries
  // and the end offset must rise by one as well. The expected output is the unshifted file: the
  // stray byte is not carried over.
  navaidsLater.insert(navaidsLater.begin() + kStandardNavaidsOffset, 0xaa);
  for (const SectionLayout& section : kSections)
    setLe16At(navaidsLater, section.entryAt,
              static_cast<std::uint16_t>(getLe16(moved, section.entryAt) + 1));
  setLe16At(navaidsLater, kEndOffsetAt, static_cast<std::uint16_t>(navaidsLater.size()));
  const struct {
    const char* name;
    ByteVector source;
    ByteVector written;
  } kCases[] = {
      {"record of length 7", headOnly, headOnly},
      {"description at the end", elsewhere, elsewhereWritten},
      {"Navaids at 74", navaidsLater, moved},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditorHarness editor;
    editor.put("TOWN.SC1", c.source);
    EditorOutcome outcome = editor.run({"TOWN"}, "MY\r");
    ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
    EXPECT_EQ(editor.get("TOWN.SC1"), c.written);
  }
}

// On a full disk the buffered writes fail only when the final header is
// written after the flush.
TEST(DestinationStream, FullDiskFailsAtTheFinalHeader) {
  EditorHarness editor;
  ByteVector before = markedTown();
  editor.put("TOWN.SC1", before);
  editor.fileSystem().setUnbuffered(false);
  Fault full = Fault::failing(FileCall::Write, "TOWN.SC1", 0, ENOSPC);
  full.onward = true;
  editor.fileSystem().add(full);
  EditorOutcome outcome = editor.run({"TOWN"}, "MY\r");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.messageLine, failureLine("Unable to write output file TOWN.SC1, Line 3180"));
  EXPECT_EQ(outcome.errorOutput, std::string(std::strerror(ENOSPC)) + "\n");
  // The new file must not have taken the name: the old bytes are in place and no backup stands
  // beside them.
  EXPECT_EQ(editor.get("TOWN.SC1"), before);
  EXPECT_EQ(editor.files(), Files{"TOWN.SC1"});
}

// A Move copies records outside the group unchanged, so the new file is as
// long as the source: a file of 65535 bytes is the longest there is, and a
// longer one is refused before anything is written. A Paste that makes the
// new file longer fails at the write passing the limit.
TEST(DestinationStream, FileLongerThan65535BytesIsRefusedOrFailsAtTheWritePassingTheLimit) {
  auto town = [](std::size_t length) {
    SceneryBuilder builder;
    addMarkers(builder);
    // Header, description, eight end bytes and the markers come first, the
    // last end byte after the large objects.
    std::size_t rest = length - (kHeaderSize + kDescriptionSize + 8 + 4 * 35 + 1);
    // Adds objects of the largest size while they fit, then one of what remains, so rest ends at
    // exactly 0. A length below the fixed parts would wrap the unsigned subtraction above to a
    // huge value.
    while (rest > 0) {
      std::size_t size = std::min<std::size_t>(rest, kRecordBufferSize);
      builder.add(SectionKind::Objects,
                  object(6, at(300, 300), static_cast<std::uint16_t>(size)).fillBody(3));
      rest -= size;
    }
    return builder.build();
  };
  static const struct {
    std::size_t length;
    const char* keys;
    int site;  // 0: the run succeeds; -1: the source is refused
  } kCases[] = {
      {65535, "MY\r", 0},
      {65536, "MY\r", -1},
      {65537, "MY\r", -1},
      {65535, "PGROUP\rY\rN", 3250},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.length) + " " + c.keys);
    EditorHarness editor;
    ByteVector before = town(c.length);
    // Guards the sum in town: one byte off, and the cases would no longer sit right at the limit.
    ASSERT_EQ(before.size(), c.length);
    editor.put("TOWN.SC1", before);
    // The Paste needs this file; it is put in for each case so that one file list serves all the
    // failures.
    editor.put("GROUP.CUT", groupCut());
    EditorOutcome outcome = editor.run({"TOWN"}, c.keys);
    if (c.site == 0) {
      ASSERT_EQ(outcome.status, 0) << outcome.screen << outcome.errorOutput;
      EXPECT_EQ(editor.get("TOWN.SC1"), before);
      // A successful run also leaves TOWN.BAK, so the file list below would not match.
      continue;
    }
    EXPECT_EQ(outcome.status, 1);
    // The refusal of the source names its size instead of a site.
    if (c.site < 0) {
      EXPECT_EQ(outcome.messageLine, failureLine("Unable to edit source file TOWN.SC1 : "));
      EXPECT_EQ(outcome.errorOutput, "The file is " + std::to_string(c.length) +
                                         " bytes, more than the 65535 offsets reach\n");
    } else {
      EXPECT_EQ(outcome.messageLine, failureLine("Unable to write output file TOWN.SC1, Line " +
                                                 std::to_string(c.site)));
      EXPECT_EQ(outcome.errorOutput, std::string(std::strerror(EFBIG)) + "\n");
    }
    EXPECT_EQ(editor.get("TOWN.SC1"), before);
    EXPECT_EQ(editor.files(), (Files{"GROUP.CUT", "TOWN.SC1"}));
  }
}

}  // namespace
}  // namespace scenery::testing
