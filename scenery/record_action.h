// What an operation does with a record of the source: the one rule that
// the editor's section pass carries out and the lister's group preview
// shows, from the operation, the selection, the markers and the group.
//
// Inline, since the pass asks it for every record it reads.
#pragma once

#include <cstdint>

#include "scenery/category_selection.h"
#include "scenery/coordinates.h"
#include "scenery/group.h"
#include "scenery/layout.h"
#include "scenery/markers.h"
#include "scenery/operations.h"

namespace scenery {

enum class RecordAction : std::uint8_t {
  Keep,    // written unchanged
  Move,    // written at its moved Location
  Delete,  // left out
  Copy,    // written to the CUT file and kept
  Cut,     // written to the CUT file and left out
  Marker,  // a marker record: never of the group, kept or left out with the markers
};

// Whether the record is one of the group's records the operation changes.
constexpr bool takenByGroup(RecordAction action) {
  return action != RecordAction::Keep && action != RecordAction::Marker;
}

// What the rule reads beyond the record; the same for a whole pass.
struct PassRule {
  Operation operation;
  const CategorySelection& selection;
  const MarkerSet& markers;  // as the operation's rules left them
  const Group& group;
};

struct RecordDecision {
  RecordAction action;
  // The record's Location, read once for the group's test and the move;
  // set whenever the record was tested against the group.
  Location at;
};

// What the operation does with a record of the group (selected and
// inside it) that is not a SEE object; a Paste leaves the receiving
// file's records as they are.
constexpr RecordAction groupRecordAction(Operation operation) {
  switch (operation) {
    case Operation::Move:
    case Operation::MoveAll:
      return RecordAction::Move;
    case Operation::Delete:
      return RecordAction::Delete;
    case Operation::Copy:
      return RecordAction::Copy;
    case Operation::Cut:
      return RecordAction::Cut;
    case Operation::Paste:
      break;
  }
  return RecordAction::Keep;
}

// SEE objects are never moved, copied or cut; a Delete removes them only
// with SEE Objects selected.
inline bool takesSeeObjects(const PassRule& rule) {
  return rule.operation == Operation::Delete && rule.selection.selected(kSeeObjectsEntry);
}

// The rule for the records of one section, with what it tests of the
// section itself worked out once.
struct SectionRule {
  SectionRule(const PassRule& passRule, SectionKind kind)
      : rule(passRule),
        layout(sectionLayout(kind)),
        objects(kind == SectionKind::Objects),
        selected(passRule.selection.selected(sectionEntry(kind))) {}

  const PassRule& rule;
  const SectionLayout& layout;
  bool objects;
  bool selected;  // the section's entry of the selection
};

// The record as the record buffer holds it (see markers.h). A marker
// record is never tested against the selection or the group; a record of
// an unselected section or, in Objects, of an unselected object type is
// kept, as is one outside the group.
inline RecordDecision decideRecord(const SectionRule& section, Bytes record) {
  const PassRule& rule = section.rule;
  if (section.objects && isMarkerRecord(rule.markers, record)) return {RecordAction::Marker, {}};
  if (!section.selected || (section.objects && !objectTypeSelected(rule.selection, record)))
    return {RecordAction::Keep, {}};
  Location at = recordLocation(section.layout, record);
  if (!rule.group.contains(at)) return {RecordAction::Keep, at};
  if (isSeeObjectRecord(section.layout.kind, record) && !takesSeeObjects(rule))
    return {RecordAction::Keep, at};
  return {groupRecordAction(rule.operation), at};
}
inline RecordDecision decideRecord(const PassRule& rule, SectionKind section, Bytes record) {
  return decideRecord(SectionRule(rule, section), record);
}

}  // namespace scenery
