/*
 * Streams a finished diff to the output as nested JSON; nothing is compared here. One JsonWriter
 * is passed from the outer object down to the header and section writers, so each of them must
 * close what it opens and follow every key with one value. The two sides supply only the file
 * names and the header values, since the sections are written from the diff alone.
 */
#include "lister/diff_json.h"

#include "lister/json_output.h"
#include "lister/json_writer.h"

namespace lister {
namespace {

using diff::DiffSide;
using diff::HeaderField;
using diff::MovedRecord;
using diff::RecordPair;
using diff::SceneryDiff;
using diff::SectionDiff;

// The same switch serves the old and the new side, so both values of a field have the same form. A
// field without a case here would leave the key just written without a value.
void writeFieldValue(JsonWriter& json, HeaderField field, const diff::ComparedScenery& scenery) {
  switch (field) {
    case HeaderField::Description:
      return json.string(scenery.description);
    case HeaderField::Centre:
      return writeLocation(json, scenery.header.centre());
    case HeaderField::Boundary:
      return json.value(std::int64_t{scenery.header.boundary()});
  }
}

// With no differing field this still writes an empty array, so the member is present in every
// document.
void writeHeader(JsonWriter& json, const DiffSide& old, const DiffSide& now,
                 const SceneryDiff& diff) {
  json.beginArray();
  for (HeaderField field : diff.header) {
    json.beginObject();
    json.key("field");
    json.string(diff::headerFieldName(field));
    json.key("old");
    writeFieldValue(json, field, old.scenery);
    json.key("new");
    writeFieldValue(json, field, now.scenery);
    json.endObject();
  }
  json.endArray();
}

void writeNumber(JsonWriter& json, const char* name, int number) {
  json.key(name);
  json.value(std::int64_t{number});
}

// Empty lists are written as [] rather than left out. A removed record has just an "old" number
// and an added one just a "new": removing record 3 gives {"old": 3}.
void writeSection(JsonWriter& json, const SectionDiff& section) {
  json.beginObject();
  json.key("section");
  json.string(scenery::sectionLayout(section.section).name);
  json.key("unchanged");
  json.value(static_cast<std::int64_t>(section.unchanged));
  json.key("reordered");
  json.beginArray();
  for (const RecordPair& pair : section.reordered) {
    json.beginObject();
    writeNumber(json, "old", pair.oldNumber);
    writeNumber(json, "new", pair.newNumber);
    json.endObject();
  }
  json.endArray();
  json.key("moved");
  json.beginArray();
  for (const MovedRecord& moved : section.moved) {
    json.beginObject();
    writeNumber(json, "old", moved.oldNumber);
    writeNumber(json, "new", moved.newNumber);
    json.key("du");
    json.value(moved.du);
    json.key("dv");
    json.value(moved.dv);
    json.endObject();
  }
  json.endArray();
  json.key("removed");
  json.beginArray();
  for (int number : section.removed) {
    json.beginObject();
    writeNumber(json, "old", number);
    json.endObject();
  }
  json.endArray();
  json.key("added");
  json.beginArray();
  for (int number : section.added) {
    json.beginObject();
    writeNumber(json, "new", number);
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

}  // namespace

void writeDiffJson(const DiffSide& old, const DiffSide& now, const SceneryDiff& diff,
                   std::FILE* out) {
  JsonWriter json(out);
  json.beginObject();
  json.key("old");
  json.string(old.scenery.fileName);
  json.key("new");
  json.string(now.scenery.fileName);
  json.key("header");
  writeHeader(json, old, now, diff);
  json.key("sections");
  json.beginArray();
  for (const SectionDiff& section : diff.sections) writeSection(json, section);
  json.endArray();
  json.endObject();
  // Follows the closing brace, outside the writer, because it is not part of the JSON.
  std::fputc('\n', out);
}

}  // namespace lister
