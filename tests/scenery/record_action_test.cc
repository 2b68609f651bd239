/*
 * Checks which action decideRecord picks for a single record, given the operation, the section,
 * the category selection and the markers. The fixture notes four marker records once; each check
 * then loads a record into the shared buffer, works out the group for the operation and asks for
 * the decision. One test crosses seven sorts of record with six operations, one clears selection
 * entries, and one reads the location returned beside the action.
 */
#include "scenery/record_action.h"

#include <gtest/gtest.h>

#include "scenery/record_stream.h"
#include "builders/scenery_builder.h"

namespace scenery {
namespace {

using testing::at;
using testing::Record;

// One letter per action keeps a table row to six short columns; Cut is T because C is taken by
// Copy.
constexpr RecordAction K = RecordAction::Keep;
constexpr RecordAction M = RecordAction::Move;
constexpr RecordAction D = RecordAction::Delete;
constexpr RecordAction C = RecordAction::Copy;
constexpr RecordAction T = RecordAction::Cut;
constexpr RecordAction X = RecordAction::Marker;

// A group from (100, 100) to (200, 200) and the record buffer the pass
// reads into.
class RecordActionTest : public ::testing::Test {
 protected:
  RecordActionTest() {
    for (const Record& marker :
         {testing::object(0x20, at(100, 100)), testing::object(0x21, at(200, 200)),
          testing::object(0x22, at(150, 150)), testing::object(0x23, at(170, 190))})
      noteMarker(markers, marker.bytes());
    // With everything selected, a Keep in the table comes from the operation, the section or the
    // location, not from the selection.
    selection.selectAll();
  }

  RecordAction actionOf(Operation operation, SectionKind section, const Record& record) {
    buffer.takeRecord(record.bytes());
    // The group is derived on each call because groupOf takes the operation as well as the
    // markers. The road at (900, 900), outside the markers' corners, is kept by Move yet moved by
    // Move All.
    const Group group = groupOf(markers, operation);
    const PassRule rule{operation, selection, markers, group};
    return decideRecord(rule, section, buffer.bytes()).action;
  }

  MarkerSet markers;
  CategorySelection selection;
  RecordBuffer buffer;
};

TEST_F(RecordActionTest, FollowsTheOperationForEachSortOfRecord) {
  // The table below holds references, so these records need names that outlive it.
  const Record road = testing::plainRecord(SectionKind::Roads, at(120, 130));
  const Record farRoad = testing::plainRecord(SectionKind::Roads, at(900, 900));
  const Record see = testing::navaid(kNavaidSeeObject, at(120, 130));
  const Record seeGate = testing::timingSeeObject(at(120, 130));
  const Record gate = testing::timingGate(at(120, 130));
  const Record marker = testing::object(0x20, at(100, 100));
  const Record house = testing::object(4, at(120, 130));
  const struct {
    const char* name;
    SectionKind section;
    const Record& record;
    // Move, Move All, Delete, Copy, Cut, Paste
    RecordAction actions[6];
  } kCases[] = {
      {"a road inside", SectionKind::Roads, road, {M, M, D, C, T, K}},
      {"a road outside", SectionKind::Roads, farRoad, {K, M, K, K, K, K}},
      {"a SEE object", SectionKind::Navaids, see, {K, K, D, K, K, K}},
      {"a Timing Gates SEE object", SectionKind::TimingGates, seeGate, {K, K, D, K, K, K}},
      {"a timing gate", SectionKind::TimingGates, gate, {M, M, D, C, T, K}},
      {"a marker", SectionKind::Objects, marker, {X, X, X, X, X, X}},
      {"an object inside", SectionKind::Objects, house, {M, M, D, C, T, K}},
  };
  // Must stay in the column order of `actions`: index i picks from both, and is printed when a
  // check fails.
  const Operation kOperations[] = {Operation::Move, Operation::MoveAll, Operation::Delete,
                                   Operation::Copy, Operation::Cut,     Operation::Paste};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (std::size_t i = 0; i < std::size(kOperations); ++i)
      EXPECT_EQ(actionOf(kOperations[i], c.section, c.record), c.actions[i]) << i;
  }
}

TEST_F(RecordActionTest, KeepsWhatTheSelectionLeavesOut) {
  const Record road = testing::plainRecord(SectionKind::Roads, at(120, 130));
  const Record house = testing::object(4, at(120, 130));  // type B
  const Record see = testing::navaid(kNavaidSeeObject, at(120, 130));
  selection.setSelected(sectionEntry(SectionKind::Roads), false);
  selection.setSelected(typeEntry('B'), false);
  selection.setSelected(kSeeObjectsEntry, false);
  // All three records lie inside the group. The road and the house would otherwise give M, D and
  // T, but Move and Cut keep a SEE object anyway, so Delete alone shows its cleared entry at work.
  for (Operation operation : {Operation::Move, Operation::Delete, Operation::Cut}) {
    SCOPED_TRACE(static_cast<int>(operation));
    EXPECT_EQ(actionOf(operation, SectionKind::Roads, road), K);
    EXPECT_EQ(actionOf(operation, SectionKind::Objects, house), K);
    EXPECT_EQ(actionOf(operation, SectionKind::Navaids, see), K);
  }
  // A marker record is never tested against the selection.
  EXPECT_EQ(actionOf(Operation::Move, SectionKind::Objects, testing::object(0x23, at(170, 190))),
            X);
}

TEST_F(RecordActionTest, GivesTheLocationItTested) {
  buffer.takeRecord(testing::plainRecord(SectionKind::Runways, at(120, 130)).bytes());
  const Group group = groupOf(markers, Operation::Move);
  const RecordDecision decision = decideRecord({Operation::Move, selection, markers, group},
                                               SectionKind::Runways, buffer.bytes());
  EXPECT_EQ(decision.action, M);
  EXPECT_EQ(decision.at, at(120, 130));
}

}  // namespace
}  // namespace scenery
