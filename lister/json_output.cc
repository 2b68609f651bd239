/*
 * Walks an InspectedScenery once and streams each part of it through a JsonWriter. writeJson sets
 * the order of the top-level members and passes the larger parts to helpers. All of them share the
 * one writer, which tracks commas and nesting, so a helper called after a key must leave exactly
 * one complete value behind. writeCounts differs: it adds members to an object its caller has
 * open. When the header was not read, the top-level keys still appear, with null for the header
 * and description and an empty array for the sections.
 */
#include "lister/json_output.h"

#include "lister/check_report.h"
#include "lister/json_writer.h"

namespace lister {
namespace {

using scenery::SectionKind;

// The two overloads keep raw coordinates as JSON integers and working coordinates as doubles. Both
// arguments must have the same type, since a mixed pair would match neither overload better.
void writePair(JsonWriter& json, std::int64_t u, std::int64_t v) {
  json.beginObject();
  json.key("u");
  json.value(u);
  json.key("v");
  json.value(v);
  json.endObject();
}

void writePair(JsonWriter& json, double u, double v) {
  json.beginObject();
  json.key("u");
  json.value(u);
  json.key("v");
  json.value(v);
  json.endObject();
}

// Null for None lets writeRecord leave the marker member out. writeMarkers passes just the four
// named roles, so it can use the result as a key without a test.
const char* roleName(MarkerRole role) {
  switch (role) {
    case MarkerRole::Boundary1:
      return "boundary1";
    case MarkerRole::Boundary2:
      return "boundary2";
    case MarkerRole::KeyPoint1:
      return "keyPoint1";
    case MarkerRole::KeyPoint2:
      return "keyPoint2";
    case MarkerRole::None:
      break;
  }
  return nullptr;
}

void writeHeader(JsonWriter& json, const scenery::SceneryHeader& header) {
  json.beginObject();
  json.key("endOffset");
  // The braces pick the integer overload of value, as a plain int would be ambiguous between the
  // integer, double and bool ones. They also make a narrowing conversion a compile error.
  json.value(std::int64_t{header.endOffset()});
  json.key("descriptionOffset");
  json.value(std::int64_t{header.descriptionOffset()});
  json.key("centre");
  writeLocation(json, header.centre());
  json.key("boundary");
  json.value(std::int64_t{header.boundary()});
  json.key("boundaryMiles");
  json.value(std::int64_t{scenery::boundaryMiles(header.boundary())});
  json.endObject();
}

// The members up to seeObject are written for every record. After them, Navaids and Objects
// records gain their own kind members, so a reader must look at the section before expecting
// those.
void writeRecord(JsonWriter& json, const InspectedRecord& record) {
  json.beginObject();
  json.key("number");
  json.value(std::int64_t{record.number});
  json.key("offset");
  json.value(std::int64_t{record.offset});
  json.key("kind");
  json.value(std::int64_t{record.kind});
  json.key("length");
  json.value(std::int64_t{record.length});
  json.key("coarse");
  writePair(json, std::int64_t{record.coarseU}, std::int64_t{record.coarseV});
  json.key("location");
  writeLocation(json, record.location);
  json.key("coarseOnly");
  json.value(record.coarseOnly);
  json.key("seeObject");
  json.value(record.seeObject);
  if (record.section == SectionKind::Navaids) {
    json.key("navaidKind");
    json.value(std::int64_t{record.navaidKind});
    json.key("navaid");
    json.string(record.kindName());
  }
  if (record.section == SectionKind::Objects) {
    json.key("objectKind");
    json.value(std::int64_t{record.objectKind});
    json.key("object");
    json.string(record.kindName());
    // Not every object kind has a type index. Without one objectType is null, so the key is still
    // there for each Objects record.
    std::optional<int> type = scenery::objectTypeIndex(record.objectKind);
    json.key("objectType");
    if (type)
      json.string(std::string(1, scenery::objectTypeLetter(*type)));
    else
      json.null();
  }
  // Most members are fixed by the section, but this one appears only on a record that holds a
  // marker role.
  if (const char* role = roleName(record.markerRole)) {
    json.key("marker");
    json.string(role);
  }
  json.endObject();
}

void writeSections(JsonWriter& json, const InspectedScenery& scenery) {
  json.beginArray();
  // Without a header there are no sections to list, but the caller has already written the key, so
  // the empty array must still follow.
  if (scenery.headerRead) {
    for (const InspectedSection& section : scenery.sections) {
      const scenery::SectionLayout& layout = scenery::sectionLayout(section.kind);
      json.beginObject();
      json.key("number");
      json.value(std::int64_t{layout.number});
      json.key("name");
      json.string(layout.name);
      json.key("offset");
      json.value(std::int64_t{section.offset});
      json.key("records");
      json.beginArray();
      // Records of all sections share one vector, and a section owns the run from first up to, but
      // not including, first + count. With first 5 and count 3 it writes records 5, 6 and 7; a
      // count of 0 gives an empty array.
      for (std::size_t i = section.first; i < section.first + section.count; ++i)
        writeRecord(json, scenery.records[i]);
      json.endArray();
      json.endObject();
    }
  }
  json.endArray();
}

// Where a marker's record is: its section number, record number, offset.
void writeRecordReference(JsonWriter& json, const InspectedRecord* record) {
  // The caller has already written a key, so a missing record must still produce a value.
  if (record == nullptr) return json.null();
  json.beginObject();
  json.key("section");
  json.value(std::int64_t{scenery::sectionLayout(record->section).number});
  json.key("number");
  json.value(std::int64_t{record->number});
  json.key("offset");
  json.value(std::int64_t{record->offset});
  json.key("location");
  writeLocation(json, record->location);
  json.endObject();
}

// All four role keys are written each time; a role without a record gets null.
void writeMarkers(JsonWriter& json, const InspectedScenery& scenery) {
  json.beginObject();
  for (MarkerRole role : {MarkerRole::Boundary1, MarkerRole::Boundary2, MarkerRole::KeyPoint1,
                          MarkerRole::KeyPoint2}) {
    json.key(roleName(role));
    writeRecordReference(json, scenery.markerRecord(role));
  }
  json.endObject();
}

void writeExtent(JsonWriter& json, const scenery::GroupExtent& extent) {
  json.beginObject();
  json.key("uMin");
  json.value(extent.uMin);
  json.key("uMax");
  json.value(extent.uMax);
  json.key("vMin");
  json.value(extent.vMin);
  json.key("vMax");
  json.value(extent.vMax);
  json.endObject();
}

// Opens no object of its own: the caller must have one open and be ready for a key. Zero counts
// are written too, so the set of keys does not depend on the preview.
void writeCounts(JsonWriter& json, const OperationPreview& preview) {
  json.key("records");
  json.beginObject();
  for (const scenery::SectionLayout& section : scenery::kSections) {
    json.key(section.name);
    // The counts are indexed by the section's enum value, not by its printed number.
    json.value(std::int64_t{preview.sectionCounts[static_cast<std::size_t>(section.kind)]});
  }
  json.endObject();
  json.key("objectTypes");
  json.beginObject();
  for (int type = 0; type < scenery::kObjectTypeCount; ++type) {
    json.key(std::string(1, scenery::objectTypeLetter(type)));
    json.value(std::int64_t{preview.typeCounts[static_cast<std::size_t>(type)]});
  }
  json.endObject();
  json.key("otherObjects");
  json.value(std::int64_t{preview.untypedObjects});
}

// ready and missing go together: missing is null when the operation is ready and otherwise holds
// the reason as text.
void writeOperation(JsonWriter& json, const InspectedScenery& scenery,
                    const OperationPreview& preview) {
  json.beginObject();
  json.key("name");
  json.string(preview.operation.name);
  json.key("ready");
  json.value(preview.ready());
  json.key("missing");
  if (preview.ready())
    json.null();
  else
    json.string(preview.notReadyText());
  json.key("keyPoint");
  if (scenery.given && preview.keyPoint) {
    // A given point has no record: only its place.
    json.beginObject();
    json.key("location");
    writeLocation(json, *preview.keyPoint);
    json.endObject();
  } else {
    // The role is consulted only when there is a key point; otherwise the null pointer becomes a
    // JSON null.
    writeRecordReference(json,
                         preview.keyPoint ? scenery.markerRecord(preview.keyPointRole) : nullptr);
  }
  // The counts are left out for Paste and for an operation that is not ready, so readers must
  // treat these members as optional.
  if (preview.ready() && preview.operation.operation != scenery::Operation::Paste)
    writeCounts(json, preview);
  json.endObject();
}

// The rectangle and the move are tested separately, so one can be null while the other is known.
void writeGroup(JsonWriter& json, const InspectedScenery& scenery) {
  json.beginObject();
  json.key("given");
  json.value(scenery.given.has_value());
  json.key("rectangle");
  if (scenery.rectangleKnown())
    writeExtent(json, scenery.extent);
  else
    json.null();
  json.key("move");
  if (scenery.moveKnown()) {
    json.beginObject();
    json.key("du");
    json.value(scenery.delta.du);
    json.key("dv");
    json.value(scenery.delta.dv);
    json.endObject();
  } else {
    json.null();
  }
  json.key("operations");
  json.beginArray();
  if (scenery.headerRead)
    for (const OperationPreview& preview : scenery.previews) writeOperation(json, scenery, preview);
  json.endArray();
  json.endObject();
}

void writeProblems(JsonWriter& json, const InspectedScenery& scenery) {
  json.beginArray();
  for (const scenery::Problem& problem : scenery.problems) {
    json.beginObject();
    json.key("problem");
    json.string(scenery::problemName(problem.kind));
    json.key("offset");
    json.value(std::int64_t{problem.offset});
    json.key("section");
    // A problem need not belong to a section; its offset is written either way.
    if (problem.section)
      json.string(scenery::sectionLayout(*problem.section).name);
    else
      json.null();
    json.key("text");
    json.string(scenery::problemText(problem));
    json.endObject();
  }
  json.endArray();
}

}  // namespace

// Outside the unnamed namespace because the header declares it, which also lets the helpers above
// call it before this definition.
void writeLocation(JsonWriter& json, scenery::Location location) {
  json.beginObject();
  json.key("raw");
  writePair(json, std::int64_t{location.u}, std::int64_t{location.v});
  json.key("working");
  writePair(json, scenery::rawToWorking(location.u), scenery::rawToWorking(location.v));
  json.endObject();
}

// The result depends on the problems alone. A failed write shows only in the error flag of the
// stream, which main checks when it finishes standard output.
int writeJson(const InspectedScenery& scenery, std::FILE* out) {
  JsonWriter json(out);
  json.beginObject();
  json.key("file");
  json.string(scenery.fileName);
  json.key("size");
  json.value(static_cast<std::int64_t>(scenery.fileSize));
  json.key("header");
  if (scenery.headerRead)
    writeHeader(json, scenery.header);
  else
    json.null();
  json.key("description");
  if (scenery.headerRead)
    json.string(scenery.description);
  else
    json.null();
  json.key("sections");
  writeSections(json, scenery);
  json.key("markers");
  writeMarkers(json, scenery);
  json.key("group");
  writeGroup(json, scenery);
  json.key("problems");
  writeProblems(json, scenery);
  json.endObject();
  // The writer escapes line feeds within strings and adds none itself, so this is the only one in
  // the document.
  std::fputc('\n', out);
  return scenery.problems.empty() ? 0 : 1;
}

}  // namespace lister
