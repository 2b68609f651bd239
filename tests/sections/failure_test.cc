#include <gtest/gtest.h>

#include <cstdio>

#include "files/posix_file_system.h"
#include "tests/sections/operation_fixtures.h"

namespace scenery::testing {
namespace {

std::string lineOf(const char* form, int site) {
  char text[120];
  std::snprintf(text, sizeof text, form, site);
  return text;
}

// The receiving town of a Paste and a CUT file with records in two
// sections.
ByteVector pasteTown() {
  return SceneryBuilder()
      .add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(50, 50)))
      .add(SectionKind::Objects, object(0x22, at(500, 600)))
      .build();
}
ByteVector pasteCut() {
  return cutFile(at(100, 100))
      .add(SectionKind::Navaids, navaid(kNavaidNdb, at(110, 120)))
      .add(SectionKind::Objects, {object(4, at(103, 104)), object(6, at(105, 106))})
      .build();
}

// The site at which a Paste of the CUT file cut short to `length` bytes
// stops: in its header, in a record's head (or where a head should be),
// or in a record's body.
int truncationSite(const ByteVector& cut, std::size_t length) {
  if (length < kHeaderSize) return 2514;
  for (SectionKind section : {SectionKind::Navaids, SectionKind::Objects})
    for (std::size_t start : recordOffsets(cut, section)) {
      if (length < start) continue;
      if (length < start + kRecordHeadSize) return 2546;
      if (length < start + getLe16(cut, start + kLengthAt)) return 2557;
    }
  // Every record is whole: the next head read finds no end byte.
  return 2546;
}

TEST(CutFileRead, ACutFileCutShortStopsThePasteAndLeavesItInPlace) {
  const ByteVector cut = pasteCut();
  const ByteVector before = pasteTown();
  for (std::size_t length = 0; length < cut.size(); ++length) {
    SCOPED_TRACE(length);
    EditorHarness editor;
    editor.put("TOWN.SC1", before);
    const ByteVector shortCut = truncatedAt(cut, length);
    editor.put("GROUP.CUT", shortCut);
    EditorOutcome outcome = editor.run({"TOWN"}, "PGROUP\nY\rY");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(messageOf(outcome),
              lineOf(" Line %d, Unable to read CUT file GROUP.CUT:", truncationSite(cut, length)));
    EXPECT_NE(outcome.errorOutput, "");
    EXPECT_EQ(editor.get("TOWN.SC1"), before);
    EXPECT_EQ(editor.get("GROUP.CUT"), shortCut);
    EXPECT_EQ(editor.files(), (std::vector<std::string>{"GROUP.CUT", "TOWN.SC1"}));
  }
}

TEST(ReorderFailure, ASecondPassFailureLeavesNothing) {
  static const struct {
    const char* name;
    std::size_t writeIndex;
    int site;
  } kCases[] = {
      // Writes counted from 0: header, description, the end bytes of
      // Navaids to Rivers (2 to 4), the pasted road (5).
      {"header", 0, 3180},
      {"description", 1, 3127},
      {"end byte", 2, 3154},
      {"pasted record", 5, 3250},
  };
  const Record road = plainRecord(SectionKind::Roads, at(150, 150));
  const Record outside = plainRecord(SectionKind::Roads, at(50, 50));
  const Record b1 = object(0x20, at(100, 100));
  const Record b2 = object(0x21, at(200, 200));
  const ByteVector before = SceneryBuilder()
                                .centre(at(500, 600))
                                .add(SectionKind::Roads, {outside, road})
                                .add(SectionKind::Objects, {b1, b2})
                                .build();
  // The fault counts the writes of every file named after TOWN.SC1. Made
  // unnamed, the intermediate file's writes all come before the output's;
  // made as named temporaries, the two files' writes interleave, and no
  // count reaches the output's Nth write alone.
  if (files::kPosixFallbacksOnly) GTEST_SKIP() << "needs unnamed temporaries";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Both passes write a temporary beside TOWN.SC1; fail the second.
    EditorHarness finished;
    finished.put("TOWN.SC1", before);
    ASSERT_EQ(finished.run({"TOWN"}, "RY\rY").status, 0);
    std::size_t firstPassWrites = writesBeforeCreation(finished.fileSystem(), "TOWN.SC1", 1);
    EditorHarness editor;
    editor.put("TOWN.SC1", before);
    editor.fileSystem().add(
        Fault::failing(FileCall::Write, "TOWN.SC1", firstPassWrites + c.writeIndex));
    EditorOutcome outcome = editor.run({"TOWN"}, "RY\rY");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(messageOf(outcome), lineOf(" Unable to write output file TOWN.SC1, Line %d", c.site));
    EXPECT_EQ(editor.get("TOWN.SC1"), before);
    EXPECT_EQ(editor.files(), std::vector<std::string>{"TOWN.SC1"});
  }
}

}  // namespace
}  // namespace scenery::testing
