#include "lister/svg_scenery.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "lister/scenery_lister.h"
#include "lister/svg_map.h"
#include "scenery/shown_text.h"

namespace lister {
namespace {

using scenery::MarkerSet;

// The part a record plays in a Move: a marker record when its first 31
// bytes are those of a filled slot, as the editor tells them.
MapRole moveRole(const MarkerSet& markers, const InspectedRecord& record) {
  if (record.section != scenery::SectionKind::Objects) return MapRole::Ordinary;
  switch (scenery::markerRoleOf(markers, record.head)) {
    case scenery::MarkerRole::Boundary1:
    case scenery::MarkerRole::Boundary2:
      return MapRole::BoundaryMarker;
    case scenery::MarkerRole::KeyPoint1:
      return markers.bothKeyPoints() ? MapRole::MoveFrom : MapRole::KeyPoint;
    case scenery::MarkerRole::KeyPoint2:
      return MapRole::MoveTo;
    case scenery::MarkerRole::None:
      break;
  }
  return MapRole::Ordinary;
}

// The operation whose records the map highlights: a Move, or when the
// file lacks its key points a Copy or a Delete, which need fewer markers.
const OperationPreview* highlighted(const InspectedScenery& scenery) {
  for (scenery::Operation operation :
       {scenery::Operation::Move, scenery::Operation::Copy, scenery::Operation::Delete}) {
    const OperationPreview& preview = scenery.preview(operation);
    if (preview.ready()) return &preview;
  }
  return nullptr;
}

std::vector<MapRecord> mapRecords(const InspectedScenery& scenery, const OperationPreview* group) {
  std::vector<MapRecord> records;
  records.reserve(scenery.records.size());
  for (const InspectedRecord& record : scenery.records) {
    MapRecord drawn = mapRecordOf(record);
    drawn.role = moveRole(scenery.markers, record);
    drawn.inGroup = group != nullptr && group->takes(record);
    records.push_back(drawn);
  }
  return records;
}

// A CUT file is named so: its name ends in ".CUT", in any case.
bool isCutFileName(std::string_view name) {
  constexpr std::string_view kCut = ".CUT";
  if (name.size() < kCut.size()) return false;
  std::string_view end = name.substr(name.size() - kCut.size());
  return std::equal(end.begin(), end.end(), kCut.begin(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == b;
  });
}

std::string problemLine(const scenery::Problem& problem) {
  return scenery::problemText(problem) + " (file offset " + std::to_string(problem.offset) + ")";
}

}  // namespace

MapRecord mapRecordOf(const InspectedRecord& record) {
  bool navaid = record.section == scenery::SectionKind::Navaids;
  return {record.section,
          static_cast<std::int16_t>(record.number),
          navaid ? std::uint16_t{record.navaidKind} : record.objectKind,
          record.markerType,
          record.coarseOnly,
          record.location};
}

int writeSvg(const InspectedScenery& scenery, std::FILE* out, std::FILE* err,
             const MapChanges* changes) {
  const MarkerSet& markers = scenery.markers;
  bool group = scenery.rectangleKnown();
  const OperationPreview* taking = highlighted(scenery);
  // Markers past damage in the Objects section are not seen: no group.
  std::string unknown;
  if (const scenery::Problem* damage = scenery.objectsDamage()) {
    unknown = "the Objects section is damaged at offset " + std::to_string(damage->offset);
    group = false;
    taking = nullptr;
  }
  std::vector<MapRecord> records = mapRecords(scenery, taking);
  SceneryMap map;
  map.markersUnknown = unknown;
  if (taking != nullptr) map.groupOperation = taking->operation.name;
  map.fileName = scenery.fileName;
  map.cutFile = isCutFileName(scenery.fileName);
  map.changes = changes;
  map.records = records;
  if (scenery.headerRead) {
    // The title shows the description field, not what runs on past it.
    std::string_view text = scenery.description;
    text = text.substr(0, scenery::kDescriptionSize);
    map.description = {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    map.centre = scenery.header.centre();
  }
  const scenery::GroupExtent& extent = scenery.extent;
  if (group) map.group = MapRectangle{extent.uMin, extent.uMax, extent.vMin, extent.vMax};
  if (unknown.empty() && scenery.moveKnown())
    map.move = MapMove{markers.keyPoint1.location(), markers.keyPoint2.location()};
  std::string first = scenery.problems.empty() ? "" : problemLine(scenery.problems.front());
  map.problemCount = static_cast<int>(scenery.problems.size());
  map.firstProblem = first;
  writeSvgMap(map, out);

  if (scenery.problems.empty()) return kExitSuccess;
  std::fflush(out);
  for (const scenery::Problem& problem : scenery.problems)
    std::fprintf(err, "SCNLIST: %s: %s\n", scenery::shownText(scenery.fileName).c_str(),
                 problemLine(problem).c_str());
  return kExitFailure;
}

}  // namespace lister
