/*
 * Prints the check report of one inspected scenery as text and turns its outcome into an exit
 * status. The structural problems come first; the group, the operations and the record counts
 * follow only when the header was read. Everything is taken from the InspectedScenery, which is
 * never changed here. Damage in the Objects section runs through all later parts: markers become
 * unknown, operations not possible, and counts dashes. A group given as numbers replaces the
 * markers in the report.
 */
#include "lister/check_report.h"

#include <string>

#include "scenery/shown_text.h"

namespace lister {
namespace {

using scenery::SectionKind;

void writeProblems(const InspectedScenery& scenery, std::FILE* out) {
  std::size_t count = scenery.problems.size();
  std::size_t records = scenery.records.size();
  std::fprintf(out, "%s: %llu bytes, %zu record%s, ", scenery::shownText(scenery.fileName).c_str(),
               static_cast<unsigned long long>(scenery.fileSize), records, records == 1 ? "" : "s");
  // The summary line is still open here, so each branch has to finish it with its own newline.
  if (count == 0) {
    std::fputs("no structural problem\n", out);
    return;
  }
  std::fprintf(out, "%zu structural problem%s\n", count, count == 1 ? "" : "s");
  for (const scenery::Problem& problem : scenery.problems)
    std::fprintf(out, "  offset %u: %s\n", problem.offset, scenery::problemText(problem).c_str());
}

// "[  12] 16520.0000:16410.0000", the record's number and position as the
// listing shows them.
void writeMarker(const InspectedRecord* record, std::FILE* out) {
  if (record == nullptr) {
    std::fputs("none", out);
    return;
  }
  std::fprintf(out, "[%4d] %6.4lf:%6.4lf", record->number, record->workingU(), record->workingV());
}

// A missing first marker shows as "none", while a missing second one is dropped together with its
// "and". A pair with neither therefore reads just "none".
void writeMarkerPair(const InspectedScenery& scenery, const char* title, MarkerRole first,
                     MarkerRole second, std::FILE* out) {
  std::fprintf(out, "  %-18s", title);
  writeMarker(scenery.markerRecord(first), out);
  if (scenery.markerRecord(second) != nullptr) {
    std::fputs(" and ", out);
    writeMarker(scenery.markerRecord(second), out);
  }
  std::fputc('\n', out);
}

// "the Objects section is damaged at offset 771", the reason why no
// marker of a damaged Objects section is reported.
std::string objectsDamageText(const scenery::Problem& damage) {
  return "the Objects section is damaged at offset " + std::to_string(damage.offset);
}

// "16520.0000:16410.0000", a point as the listing shows positions.
void writePoint(scenery::Location at, std::FILE* out) {
  std::fprintf(out, "%6.4lf:%6.4lf", scenery::rawToWorking(at.u), scenery::rawToWorking(at.v));
}

// In the format, "%-18su" is a padded title followed by a literal letter u: "rectangle" has 9
// characters, so 9 spaces follow before the u.
void writeRectangle(const scenery::GroupExtent& extent, std::FILE* out) {
  std::fprintf(out, "  %-18su %6.4lf to %6.4lf, v %6.4lf to %6.4lf\n", "rectangle", extent.uMin,
               extent.uMax, extent.vMin, extent.vMax);
}

// The group given as numbers, as KELDRIN takes the points: each converted
// to a raw Location and shown as the listing shows that Location.
void writeGivenGroup(const InspectedScenery& scenery, std::FILE* out) {
  // The caller must have checked that a group was given, since the optional value is read here
  // without a test.
  const scenery::GivenGroup& given = *scenery.given;
  std::fputs("\nGroup, as given on the command line (no marker is looked for):\n", out);
  if (scenery.rectangleKnown()) writeRectangle(scenery.extent, out);
  if (scenery.moveKnown())
    std::fprintf(out, "  %-18su %+.4lf, v %+.4lf (from --from to --to)\n", "move", scenery.delta.du,
                 scenery.delta.dv);
  if (given.keyPoint) {
    std::fprintf(out, "  %-18s", "key point");
    writePoint(*given.keyPoint, out);
    std::fputc('\n', out);
  }
}

void writeMarkers(const InspectedScenery& scenery, std::FILE* out) {
  // Tested before the damage, so given numbers are shown even when the Objects section is damaged;
  // the operations further down still report that damage.
  if (scenery.given) return writeGivenGroup(scenery, out);
  std::fputs("\nMarkers, as KELDRIN finds them in the Objects section:\n", out);
  if (const scenery::Problem* damage = scenery.objectsDamage()) {
    std::fprintf(out, "  unknown: %s\n", objectsDamageText(*damage).c_str());
    return;
  }
  writeMarkerPair(scenery, "boundary markers", MarkerRole::Boundary1, MarkerRole::Boundary2, out);
  writeMarkerPair(scenery, "key point markers", MarkerRole::KeyPoint1, MarkerRole::KeyPoint2, out);
  if (scenery.rectangleKnown()) writeRectangle(scenery.extent, out);
  // The presence of the second key point marker alone decides whether the move is shown. The plus
  // flag forces a sign, so a shift of 12.5 prints as +12.5000.
  if (scenery.markerRecord(MarkerRole::KeyPoint2) != nullptr)
    std::fprintf(out, "  %-18su %+.4lf, v %+.4lf (from the earlier key point to the later)\n",
                 "move", scenery.delta.du, scenery.delta.dv);
}

// A group of Move, Delete, Copy, Cut or Reorder without a record in it.
bool takesNothing(const OperationPreview& preview) {
  // Paste brings its records from the CUT file, so an empty count says nothing about it. MoveAll
  // is exempt too, and the remark about an empty group never appears for either.
  scenery::Operation operation = preview.operation.operation;
  if (operation == scenery::Operation::MoveAll || operation == scenery::Operation::Paste)
    return false;
  int taken = 0;
  for (int count : preview.sectionCounts) taken += count;
  return taken == 0;
}

void writeOperations(const InspectedScenery& scenery, std::FILE* out) {
  std::fputs("\nOperations:\n", out);
  const scenery::Problem* damage = scenery.objectsDamage();
  for (const OperationPreview& preview : scenery.previews) {
    std::fprintf(out, "  %-9s ", preview.operation.name);
    // Damage is tested before the preview's own state, so it gives the reason for every operation,
    // whatever the preview says.
    if (damage != nullptr) {
      std::fprintf(out, "not possible: %s\n", objectsDamageText(*damage).c_str());
      continue;
    }
    if (!preview.ready()) {
      std::fprintf(out, "%s\n", preview.notReadyText().c_str());
      continue;
    }
    std::fputs("ready", out);
    if (preview.keyPoint) {
      std::fputs(preview.operation.operation == scenery::Operation::Paste ? ", key point "
                                                                          : ", reference point ",
                 out);
      // A given point has no record behind it and is printed bare; a marker is looked up by its
      // role and printed with its record number.
      if (scenery.given)
        writePoint(*preview.keyPoint, out);
      else
        writeMarker(scenery.markerRecord(preview.keyPointRole), out);
    }
    // As KELDRIN warns after such an edit.
    if (takesNothing(preview)) std::fputs("; the group holds no record", out);
    std::fputc('\n', out);
  }
}

// The operations whose records are counted: every one but Paste, which
// takes its records from the CUT file.
bool counted(const OperationPreview& preview) {
  return preview.operation.operation != scenery::Operation::Paste;
}

// Count is called with a preview and must return an int, to match %8d. The columns line up with
// the heading because both loops skip the same previews through counted().
template <typename Count>
void writeCountRow(const InspectedScenery& scenery, const char* title, Count count,
                   std::FILE* out) {
  std::fprintf(out, "  %-36s", title);
  for (const OperationPreview& preview : scenery.previews) {
    if (!counted(preview)) continue;
    // A dash keeps "cannot be done" apart from a true count of 0, and has the same width so that
    // later columns stay in place.
    if (preview.ready() && scenery.objectsDamage() == nullptr)
      std::fprintf(out, " %8d", count(preview));
    else
      std::fprintf(out, " %8s", "-");
  }
  std::fputc('\n', out);
}

void writeCounts(const InspectedScenery& scenery, std::FILE* out) {
  std::fputs("\nRecords each operation takes, with every section and object type selected:\n", out);
  std::fprintf(out, "  %-36s", "");
  for (const OperationPreview& preview : scenery.previews)
    if (counted(preview)) std::fprintf(out, " %8s", preview.operation.name);
  std::fputc('\n', out);
  for (const scenery::SectionLayout& section : scenery::kSections) {
    char title[40];
    std::snprintf(title, sizeof title, "[%d] %s", section.number, section.name);
    // The counts are indexed by the section's kind, not by the number printed in the title.
    std::size_t index = static_cast<std::size_t>(section.kind);
    writeCountRow(
        scenery, title, [index](const OperationPreview& p) { return p.sectionCounts[index]; }, out);
  }
  for (int type = 0; type < scenery::kObjectTypeCount; ++type) {
    auto count = [type](const OperationPreview& p) {
      return p.typeCounts[static_cast<std::size_t>(type)];
    };
    // A type that no preview takes gets no row, unlike the sections, which are listed even when
    // all their counts are 0.
    bool taken = false;
    for (const OperationPreview& preview : scenery.previews) taken = taken || count(preview) > 0;
    if (!taken) continue;
    char title[48];
    // Neighbouring types lie two kind numbers apart: type 3 is named by kFirstTypedKind + 6. The
    // sum is an int, hence the cast to 16 bits.
    auto kind = static_cast<std::uint16_t>(scenery::kFirstTypedKind + 2 * type);
    std::snprintf(title, sizeof title, "    %c %s", scenery::objectTypeLetter(type),
                  scenery::objectKindName(kind));
    writeCountRow(scenery, title, count, out);
  }
  bool untyped = false;
  for (const OperationPreview& preview : scenery.previews)
    untyped = untyped || preview.untypedObjects > 0;
  if (untyped)
    writeCountRow(
        scenery, "    other object kinds",
        [](const OperationPreview& p) { return p.untypedObjects; }, out);
}

}  // namespace

// Returns 1 when at least one structural problem was found, else 0. Missing markers or operations
// that are not ready leave the status alone.
int writeCheckReport(const InspectedScenery& scenery, std::FILE* out) {
  writeProblems(scenery, out);
  if (scenery.headerRead) {
    writeMarkers(scenery, out);
    writeOperations(scenery, out);
    writeCounts(scenery, out);
  }
  return scenery.problems.empty() ? 0 : 1;
}

}  // namespace lister
