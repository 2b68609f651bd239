#include "lister/svg_scenery.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "lister/scenery_lister.h"
#include "lister/svg_map.h"
#include "scenery/group.h"
#include "scenery/markers.h"
#include "scenery/record_stream.h"

namespace lister {
namespace {

using scenery::Bytes;
using scenery::SectionKind;

// No offset of the format reaches past 65535, but a record there may run
// on; a file beyond this size is drawn as far as this.
constexpr std::size_t kReadLimit = std::size_t{16} << 20;

struct ReadFile {
  std::vector<std::uint8_t> bytes;
  bool cutShort = false;  // larger than kReadLimit
  int error = 0;          // of a failed read
};

ReadFile readWholeFile(std::FILE* in) {
  ReadFile file;
  std::uint8_t block[1 << 14];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0) {
    std::size_t room = kReadLimit - file.bytes.size();
    file.bytes.insert(file.bytes.end(), block, block + std::min(got, room));
    if (got > room) {
      file.cutShort = true;
      break;
    }
  }
  if (std::ferror(in)) file.error = errno;
  return file;
}

// What the map says of damage, and what goes to `err`.
struct Problems {
  const char* fileName;
  std::FILE* err;
  int count = 0;
  char first[160] = {};

  [[gnu::format(printf, 2, 3)]] void note(const char* format, ...) {
    char text[sizeof first];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::fprintf(err, "SCNLIST: %s: %s\n", fileName, text);
    if (count++ == 0) std::memcpy(first, text, sizeof first);
  }
};

const char* damageText(scenery::ReadStatus status) {
  switch (status) {
    case scenery::ReadStatus::ShortHead:
      return "the section's end byte is missing";
    case scenery::ReadStatus::BadLength:
      return "a record length outside 7..16391";
    case scenery::ReadStatus::ShortBody:
      return "a record cut short by the end of the file";
    default:
      return "a failed read";
  }
}

// The records of every section, in section and file order, up to the
// first damage of each; the markers are noted as the Objects are read, in
// file order as the editor's scan takes them.
void readRecords(Bytes file, const scenery::SceneryHeader& header, std::vector<MapRecord>& records,
                 scenery::MarkerSet& markers, Problems& problems) {
  scenery::MemorySource source(file);
  scenery::RecordBuffer buffer;
  scenery::RecordStream stream(source, buffer);
  for (const scenery::SectionLayout& section : scenery::kSections) {
    stream.seek(header.sectionOffset(section.kind));
    for (std::int16_t number = 1;; ++number) {
      scenery::ReadOutcome outcome = stream.readRecord();
      if (outcome.status == scenery::ReadStatus::SectionEnd) break;
      if (!outcome.isRecord()) {
        problems.note("%s section: %s at file offset %u", section.name, damageText(outcome.status),
                      static_cast<unsigned>(outcome.offset));
        break;
      }
      Bytes record = buffer.bytes();
      std::uint16_t kind = 0;
      if (section.kind == SectionKind::Navaids) kind = scenery::navaidKind(record);
      if (section.kind == SectionKind::Objects) {
        kind = scenery::objectKind(record);
        scenery::noteMarker(markers, record);
      }
      records.push_back({section.kind, number, kind, scenery::markerType(record),
                         scenery::isCoarseOnly(section.kind, record),
                         scenery::recordLocation(section.kind, record)});
    }
  }
}

// The role of an Objects record that is a marker record, or Ordinary.
MapRole markerRole(const scenery::MarkerSet& markers, Bytes record) {
  if (markers.boundary1.matches(record) || markers.boundary2.matches(record))
    return MapRole::BoundaryMarker;
  bool both = markers.keyPoint1.filled && markers.keyPoint2.filled;
  if (markers.keyPoint1.matches(record)) return both ? MapRole::MoveFrom : MapRole::KeyPoint;
  if (markers.keyPoint2.matches(record)) return MapRole::MoveTo;
  return MapRole::Ordinary;
}

// The group as a Move of every section finds it: the marker records, the
// rectangle and the move, and the records inside the rectangle that are
// not marker records. A second pass over the Objects tells the marker
// records, since the slots are known only once all of them are read.
void applyGroup(Bytes file, const scenery::SceneryHeader& header, const scenery::MarkerSet& markers,
                std::vector<MapRecord>& records, SceneryMap& map) {
  scenery::MemorySource source(file);
  scenery::RecordBuffer buffer;
  scenery::RecordStream stream(source, buffer);
  stream.seek(header.sectionOffset(SectionKind::Objects));
  for (MapRecord& record : records) {
    if (record.section != SectionKind::Objects) continue;
    if (!stream.readRecord().isRecord()) break;
    record.role = markerRole(markers, buffer.bytes());
  }
  bool group = markers.boundary1.filled && markers.boundary2.filled;
  scenery::GroupExtent extent = scenery::groupExtent(markers);
  if (group) map.group = MapRectangle{extent.uMin, extent.uMax, extent.vMin, extent.vMax};
  if (markers.keyPoint1.filled && markers.keyPoint2.filled)
    map.move = MapMove{markers.keyPoint1.location(), markers.keyPoint2.location()};
  for (MapRecord& record : records)
    record.inGroup = group && record.role == MapRole::Ordinary && extent.contains(record.location);
}

// The description text up to its zero byte, at most its 31 bytes.
Bytes descriptionOf(Bytes file, const scenery::SceneryHeader& header) {
  std::size_t at = std::min<std::size_t>(header.descriptionOffset(), file.size());
  Bytes text = file.subspan(at, std::min(file.size() - at, scenery::kDescriptionSize));
  return text.first(
      static_cast<std::size_t>(std::find(text.begin(), text.end(), 0) - text.begin()));
}

void mapFile(const char* fileName, Bytes file, std::FILE* out, Problems& problems) {
  SceneryMap map;
  map.fileName = fileName;
  std::vector<MapRecord> records;
  if (file.size() < scenery::kHeaderSize) {
    problems.note("the header is cut short at %zu bytes", file.size());
  } else {
    scenery::SceneryHeader header;
    std::copy_n(file.begin(), scenery::kHeaderSize, header.bytes.begin());
    map.description = descriptionOf(file, header);
    map.centre = header.centre();
    scenery::MarkerSet markers;
    readRecords(file, header, records, markers, problems);
    applyGroup(file, header, markers, records, map);
  }
  map.records = records;
  map.problemCount = problems.count;
  map.firstProblem = problems.first;
  writeSvgMap(map, out);
}

}  // namespace

int mapScenery(const char* fileName, std::FILE* out, std::FILE* err) {
  std::FILE* in = std::fopen(fileName, "rb");
  if (in == nullptr) {
    std::fprintf(err, "Unable to open source file %s : %s\n", fileName, std::strerror(errno));
    return kExitFailure;
  }
  ReadFile file = readWholeFile(in);
  // Only read from: a failed close loses nothing.
  std::fclose(in);
  Problems problems{fileName, err};
  if (file.error != 0) problems.note("read failed: %s", std::strerror(file.error));
  if (file.cutShort) problems.note("larger than %zu bytes; drawn as far as that", kReadLimit);
  mapFile(fileName, file.bytes, out, problems);
  return problems.count == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace lister
