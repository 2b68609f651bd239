// How a diff matches the records of two sceneries: the longest
// common subsequence the O(ND) matcher finds, checked against a full
// table on random lists; and on small sceneries, each kind of change
// found as what it is, with the listing's numbers and the shift.
#include "diff/matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "builders/scenery_builder.h"
#include "diff/sequence.h"

namespace scenery::testing {
namespace {

using diff::HeaderField;
using diff::SectionDiff;

// The length of a longest common subsequence, by the full table.
std::size_t lcsLength(const std::string& a, const std::string& b) {
  // table[i][j] is the length for the rests a[i..] and b[j..]. The extra last row and column stay
  // 0 for an empty rest, so the lookups at i + 1 and j + 1 stay inside the table.
  std::vector<std::vector<std::size_t>> table(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Filled from the ends backwards, since each cell reads the row below it and the cell to its
  // right. The test comes before the decrement, so the unsigned index reaches 0 without wrapping
  // and an empty string skips the loop.
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;)
      table[i][j] =
          a[i] == b[j] ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
  return table[0][0];
}

TEST(SequenceMatcher, FindsALongestCommonSubsequence) {
  // A fixed seed gives the same words on each run, so a failing round can be repeated.
  std::mt19937 rng(7);
  // One matcher serves all rounds, so anything wrongly kept from a longer pair can spoil a later,
  // shorter one and show up here.
  diff::SequenceMatcher matcher;
  for (int round = 0; round < 3000; ++round) {
    // Few letters make many matches; a common part makes long snakes.
    auto word = [&](int letters) {
      // Lengths run from 0 to 40, so an empty word, and now and then an empty a or b, is among the
      // cases.
      std::string text(std::uniform_int_distribution<std::size_t>(0, 40)(rng), 'a');
      for (char& c : text) c = static_cast<char>('a' + rng() % static_cast<unsigned>(letters));
      return text;
    };
    int letters = 1 + round % 5;
    std::string common = word(letters);
    std::string a = word(letters) + common + word(letters);
    std::string b = word(letters) + common + word(letters);
    SCOPED_TRACE(a + " / " + b);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    matcher.match(
        a.size(), b.size(), [&](std::size_t i, std::size_t j) { return a[i] == b[j]; },
        [&](std::size_t i, std::size_t j) { pairs.emplace_back(i, j); });
    // The checks below compare neighbours, so the pairs are sorted first and the order in which
    // the matcher reports them does not matter.
    std::sort(pairs.begin(), pairs.end());
    // Only the length is compared, as several answers can be equally long: for "ab" and "ba",
    // either letter alone is right.
    ASSERT_EQ(pairs.size(), lcsLength(a, b));
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      ASSERT_EQ(a[pairs[k].first], b[pairs[k].second]);
      if (k == 0) continue;
      // Strict growth on both sides means that no index is used twice and no two pairs cross.
      ASSERT_LT(pairs[k - 1].first, pairs[k].first);
      ASSERT_LT(pairs[k - 1].second, pairs[k].second);
    }
  }
}

// Ten distinct roads along u; each test changes some of them.
std::vector<Record> roads() {
  std::vector<Record> records;
  for (int i = 0; i < 10; ++i)
    records.push_back(plainRecord(SectionKind::Roads, at(16400 + i, 16400))
                          .byteAt(8, static_cast<std::uint8_t>(i)));
  return records;
}

// Records are written in the order given, which fixes their numbers from 1. The one object is the
// same in each town, so its section should show no change.
ByteVector townOf(const std::vector<Record>& roadRecords, const std::string& description = "Town") {
  SceneryBuilder builder;
  builder.description(description).centre(at(16405, 16405)).boundary(1000);
  for (const Record& record : roadRecords) builder.add(SectionKind::Roads, record);
  builder.add(SectionKind::Objects, object(2, at(16401, 16402)));
  return builder.build();
}

diff::SceneryDiff diffOf(const ByteVector& oldFile, const ByteVector& newFile) {
  diff::ComparedScenery old = diff::compared("OLD.SC1", oldFile);
  diff::ComparedScenery now = diff::compared("NEW.SC1", newFile);
  EXPECT_TRUE(old.problems.empty());
  EXPECT_TRUE(now.problems.empty());
  return diff::diffSceneries({old, oldFile}, {now, newFile});
}

// The result refers into `diff`, which must outlive it; the tests keep the diff in a local
// variable.
const SectionDiff& roadsOf(const diff::SceneryDiff& diff) {
  return diff.sections[static_cast<std::size_t>(SectionKind::Roads)];
}

TEST(SceneryDiff, IdenticalFilesAreTheSameScenery) {
  diff::SceneryDiff diff = diffOf(townOf(roads()), townOf(roads()));
  EXPECT_TRUE(diff.same());
  EXPECT_EQ(roadsOf(diff).unchanged, 10u);
}

TEST(SceneryDiff, TellsEachKindOfChange) {
  std::vector<Record> changed = roads();
  // Road 3 (number 4) moves by +2.5:-1 in place.
  changed[3] = plainRecord(SectionKind::Roads, {at(16403, 0).u + kUnit * 5 / 2, at(0, 16399).v})
                   .byteAt(8, 3);
  // Road 0 (number 1) goes to the end; road 6 (number 7) goes; a new one
  // comes after road 8.
  std::vector<Record> records(changed.begin() + 1, changed.end());
  records.push_back(changed[0]);
  // With road 0 gone from the front, index k holds road k + 1, so index 5 is road 6.
  records.erase(records.begin() + 5);  // road 6
  Record added = plainRecord(SectionKind::Roads, at(16500, 16500)).byteAt(8, 99);
  // Index 7 now holds road 9; inserting before it puts the new road right after road 8, as number
  // 8.
  records.insert(records.begin() + 7, added);
  // Now: roads 1 2 3' 4 5 7 8 new 9 0, numbered 1..10.
  diff::SceneryDiff diff = diffOf(townOf(roads()), townOf(records));
  const SectionDiff& section = roadsOf(diff);
  EXPECT_FALSE(diff.same());
  EXPECT_TRUE(diff.header.empty());
  // Ten old roads less the reordered, the moved and the removed one leave seven.
  EXPECT_EQ(section.unchanged, 7u);
  ASSERT_EQ(section.reordered.size(), 1u);
  EXPECT_EQ(section.reordered[0].oldNumber, 1);
  EXPECT_EQ(section.reordered[0].newNumber, 10);
  ASSERT_EQ(section.moved.size(), 1u);
  EXPECT_EQ(section.moved[0].oldNumber, 4);
  EXPECT_EQ(section.moved[0].newNumber, 3);
  EXPECT_EQ(section.moved[0].du, 2.5);
  EXPECT_EQ(section.moved[0].dv, -1);
  EXPECT_EQ(section.removed, std::vector<int>{7});
  EXPECT_EQ(section.added, std::vector<int>{8});
  const SectionDiff& objects = diff.sections[static_cast<std::size_t>(SectionKind::Objects)];
  EXPECT_TRUE(objects.same());
}

// Road 0 both shifts by 20 along u and goes from first to last. It must be listed once, as moved
// with both its numbers, and not again as reordered or as a removal and an addition.
TEST(SceneryDiff, MovedAndReorderedRecordIsMoved) {
  std::vector<Record> records = roads();
  Record last = plainRecord(SectionKind::Roads, at(16420, 16400)).byteAt(8, 0);
  records.erase(records.begin());
  records.push_back(last);
  diff::SceneryDiff diff = diffOf(townOf(roads()), townOf(records));
  const SectionDiff& section = roadsOf(diff);
  ASSERT_EQ(section.moved.size(), 1u);
  EXPECT_EQ(section.moved[0].oldNumber, 1);
  EXPECT_EQ(section.moved[0].newNumber, 10);
  EXPECT_EQ(section.moved[0].du, 20);
  EXPECT_TRUE(section.removed.empty() && section.added.empty() && section.reordered.empty());
}

TEST(SceneryDiff, AMarkerBeaconMovesByItsCoarseWords) {
  SceneryBuilder before, after;
  before.add(SectionKind::Navaids, navaid(kNavaidMarkerBeacon, at(16400, 16400), kMarkerOuter));
  after.add(SectionKind::Navaids, navaid(kNavaidMarkerBeacon, at(16403, 16398), kMarkerOuter));
  diff::SceneryDiff diff = diffOf(before.build(), after.build());
  const SectionDiff& navaids = diff.sections[0];
  ASSERT_EQ(navaids.moved.size(), 1u);
  EXPECT_EQ(navaids.moved[0].du, 3);
  EXPECT_EQ(navaids.moved[0].dv, -2);
}

// Each change takes the builder by value, so it alters a copy and every case starts from the same
// base. The fields are compared as a vector, so their order counts too.
TEST(SceneryDiff, NamesEveryHeaderFieldThatDiffers) {
  const struct {
    const char* name;
    SceneryBuilder (*change)(SceneryBuilder);
    std::vector<HeaderField> fields;
  } kCases[] = {
      {"description",
       [](SceneryBuilder b) { return b.description("City"); },
       {HeaderField::Description}},
      {"centre",
       [](SceneryBuilder b) { return b.centre(at(16406, 16405)); },
       {HeaderField::Centre}},
      {"boundary", [](SceneryBuilder b) { return b.boundary(1001); }, {HeaderField::Boundary}},
      {"all",
       [](SceneryBuilder b) { return b.description("").centre(at(1, 2)).boundary(0); },
       {HeaderField::Description, HeaderField::Centre, HeaderField::Boundary}},
  };
  SceneryBuilder base;
  base.description("Town").centre(at(16405, 16405)).boundary(1000);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    diff::SceneryDiff diff = diffOf(base.build(), c.change(base).build());
    EXPECT_EQ(diff.header, c.fields);
    // The base holds no records, so a header difference alone must be enough to make the sceneries
    // differ.
    EXPECT_FALSE(diff.same());
  }
}

}  // namespace
}  // namespace scenery::testing
