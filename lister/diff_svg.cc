/*
 * Translates a diff, which names records by section and number, into the changes the map drawing
 * takes, then draws the newer scenery with them. Moved and removed records are looked up in the
 * older scenery, because the newer one does not hold their old places; new places and added
 * records are passed as indexes into the newer scenery's records.
 */
#include "lister/diff_svg.h"

#include <string>
#include <vector>

#include "lister/svg_map.h"
#include "lister/svg_scenery.h"

namespace lister {
namespace {

using diff::HeaderField;
using diff::MovedRecord;
using diff::SceneryDiff;
using diff::SectionDiff;
using scenery::SectionKind;

// Where a record of the newer file is among all its records, which the map
// draws in the same order.
std::size_t indexOf(const InspectedScenery& scenery, SectionKind section, int number) {
  // Numbers count from 1 within a section, indexes from 0 over all records: with first 10, number
  // 3 gives 12. Number 0 would land on the record before the section.
  return scenery.sections[static_cast<std::size_t>(section)].first +
         static_cast<std::size_t>(number - 1);
}

// The number must come from the same file as the scenery, as neither is checked against the other.
const InspectedRecord& recordOf(const InspectedScenery& scenery, SectionKind section, int number) {
  return scenery.records[indexOf(scenery, section, number)];
}

std::string working(scenery::Location location) {
  // snprintf cuts the text at the buffer's size, so an extreme value cannot overrun it.
  char text[64];
  std::snprintf(text, sizeof text, "%.4f:%.4f", scenery::rawToWorking(location.u),
                scenery::rawToWorking(location.v));
  return text;
}

std::string boundaryText(std::uint16_t boundary) {
  // The field's own value follows the miles because two different values can come to the same
  // mile.
  return std::to_string(scenery::boundaryMiles(boundary)) + " miles (" + std::to_string(boundary) +
         ")";
}

// The header fields that differ, old and new: "centre A to B; ...".
std::string headerText(const InspectedScenery& old, const InspectedScenery& now,
                       const SceneryDiff& diff) {
  // Stays empty when no header field differs.
  std::string text;
  for (HeaderField field : diff.header) {
    if (!text.empty()) text += "; ";
    text += diff::headerFieldName(field);
    switch (field) {
      case HeaderField::Description:
        text += " \"" + old.description + "\" to \"" + now.description + "\"";
        break;
      case HeaderField::Centre:
        text += " " + working(old.header.centre()) + " to " + working(now.header.centre());
        break;
      case HeaderField::Boundary:
        text += " " + boundaryText(old.header.boundary()) + " to " +
                boundaryText(now.header.boundary());
        break;
    }
  }
  return text;
}

}  // namespace

void writeDiffSvg(const InspectedScenery& old, const InspectedScenery& now, const SceneryDiff& diff,
                  std::FILE* out, std::FILE* err) {
  std::vector<MapMovedRecord> moved;
  std::vector<MapRecord> removed;
  std::vector<std::size_t> added;
  std::size_t reordered = 0;
  for (const SectionDiff& section : diff.sections) {
    SectionKind kind = section.section;
    // Reordered records go to the map as a bare count, without their places.
    reordered += section.reordered.size();
    for (const MovedRecord& record : section.moved)
      moved.push_back({mapRecordOf(recordOf(old, kind, record.oldNumber)),
                       indexOf(now, kind, record.newNumber), record.du, record.dv});
    for (int number : section.removed) removed.push_back(mapRecordOf(recordOf(old, kind, number)));
    for (int number : section.added) added.push_back(indexOf(now, kind, number));
  }
  std::string header = headerText(old, now, diff);
  // The vectors and the header text are locals that last until writeSvg returns, so they outlive
  // its use of the changes.
  MapChanges changes;
  changes.oldFileName = old.fileName;
  changes.moved = moved;
  changes.removed = removed;
  changes.added = added;
  changes.reordered = reordered;
  changes.header = header;
  // Both files are sound: the map names no problem.
  writeSvg(now, out, err, &changes);
}

}  // namespace lister
