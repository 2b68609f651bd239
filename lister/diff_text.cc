/*
 * Writes a diff in words: the two file names, a minus and a plus line for each differing header
 * field, a count line for each section with its changed records below, and a closing sentence of
 * totals. Header and count lines go straight to the stream, while record lines are put together in
 * a LineWriter that is written out at each line's end, which keeps the two kinds in order.
 */
#include "lister/diff_text.h"

#include <cmath>
#include <string_view>

#include "lister/fixed_decimal.h"

namespace lister {
namespace {

using scenery::SectionKind;

// The description as one line: control bytes, DEL and the C1 controls as
// \xNN, so that neither a line feed nor a terminal's escape gets through.
void writeDescription(std::FILE* out, std::string_view text) {
  for (char c : text) {
    // Plain char may be signed: byte 0xE9 would then be negative, pass the test for less than 32
    // and be escaped as a control.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || (byte >= 127 && byte < 160))
      std::fprintf(out, "\\x%02X", static_cast<unsigned>(byte));
    else
      std::fputc(byte, out);
  }
}

// Called once for each side with the sceneries swapped. The other one matters only to the
// boundary, where the test for equal miles gives the same answer both ways, so either both lines
// show the field value or neither does.
void writeField(std::FILE* out, char sign, HeaderField field, const InspectedScenery& scenery,
                const InspectedScenery& other) {
  const scenery::SceneryHeader& header = scenery.header;
  switch (field) {
    case HeaderField::Description:
      std::fprintf(out, "%c Description: ", sign);
      writeDescription(out, scenery.description);
      std::fputc('\n', out);
      return;
    case HeaderField::Centre: {
      scenery::Location centre = header.centre();
      std::fprintf(out, "%c Centre: %.4f:%.4f\n", sign, scenery::rawToWorking(centre.u),
                   scenery::rawToWorking(centre.v));
      return;
    }
    case HeaderField::Boundary: {
      std::uint32_t miles = scenery::boundaryMiles(header.boundary());
      std::fprintf(out, "%c Boundary: %u miles", sign, static_cast<unsigned>(miles));
      // Two values of one mile are told apart by the field itself.
      if (miles == scenery::boundaryMiles(other.header.boundary()))
        std::fprintf(out, " (field %u)", static_cast<unsigned>(header.boundary()));
      std::fputc('\n', out);
      return;
    }
  }
}

const char* plural(std::size_t count) {
  return count == 1 ? "" : "s";
}

void writeCounts(std::FILE* out, const SectionDiff& section) {
  const scenery::SectionLayout& layout = scenery::sectionLayout(section.section);
  std::fprintf(out, "[%d] %s, ", layout.number, layout.name);
  // Equal counts do not mean an unchanged section: one record removed and another added gives "5
  // records: 4 unchanged, 1 removed, 1 added".
  if (section.oldCount == section.newCount)
    std::fprintf(out, "%zu record%s: ", section.oldCount, plural(section.oldCount));
  else
    std::fprintf(out, "%zu -> %zu records: ", section.oldCount, section.newCount);
  if (section.same()) {
    std::fputs("no change\n", out);
    return;
  }
  // The unchanged count is written even when it is zero; the other counts appear only when there
  // is something to tell.
  std::fprintf(out, "%zu unchanged", section.unchanged);
  const struct {
    const char* name;
    std::size_t count;
  } kCounts[] = {{"reordered", section.reordered.size()},
                 {"moved", section.moved.size()},
                 {"removed", section.removed.size()},
                 {"added", section.added.size()}};
  for (const auto& count : kCounts)
    if (count.count > 0) std::fprintf(out, ", %zu %s", count.count, count.name);
  std::fputc('\n', out);
}

// "[   2]": a record's number as the listing writes it.
LineWriter& number(LineWriter& line, int value) {
  return line.text("[").integer(value, 4).text("]");
}

// A shift with its sign always shown: "+3.0000" or "-0.2500".
LineWriter& signedShift(LineWriter& line, double value) {
  // signbit also reports negative zero, which value < 0 would miss, so no plus is put before a
  // value that carries a minus. A shift smaller than the four decimals show, such as one raw step
  // of 1/65536, appears as zero although the record did move.
  if (!std::signbit(value)) line.text("+");
  return line.fixed(value, 0, 4);
}

// Ends and writes the line, so it has to be the last call for each record. A record whose kind
// name is empty gets no trailing space.
void endWithKind(LineWriter& line, const InspectedRecord& record) {
  const char* name = record.kindName();
  if (*name != '\0') line.text(" ").text(name);
  line.text("\n").write();
}

// Each record's kind is looked up in the file its number belongs to: the old one for removed
// records, the new one for the rest. A section whose four lists are empty writes nothing here.
void writeRecords(std::FILE* out, const DiffSide& old, const DiffSide& now,
                  const SectionDiff& section) {
  SectionKind kind = section.section;
  LineWriter line(out);
  for (const RecordPair& pair : section.reordered) {
    number(line.text("  reordered "), pair.oldNumber).text(" -> ");
    endWithKind(number(line, pair.newNumber), recordOf(now.scenery, kind, pair.newNumber));
  }
  for (const MovedRecord& moved : section.moved) {
    // The pieces are added from the inside out, giving for example "  moved     [   2] -> [   3]
    // +3.0000:-0.2500" and then the kind.
    number(line.text("  moved     "), moved.oldNumber).text(" -> ");
    number(line, moved.newNumber).text(" ");
    signedShift(line, moved.du).text(":");
    endWithKind(signedShift(line, moved.dv), recordOf(now.scenery, kind, moved.newNumber));
  }
  for (int removed : section.removed)
    endWithKind(number(line.text("  removed   "), removed), recordOf(old.scenery, kind, removed));
  for (int added : section.added)
    endWithKind(number(line.text("  added             "), added),
                recordOf(now.scenery, kind, added));
}

struct Totals {
  std::size_t reordered = 0, moved = 0, removed = 0, added = 0;
};

// Unchanged records are left out of the totals, as the summary tells only what differs.
Totals totalsOf(const SceneryDiff& diff) {
  Totals totals;
  for (const SectionDiff& section : diff.sections) {
    totals.reordered += section.reordered.size();
    totals.moved += section.moved.size();
    totals.removed += section.removed.size();
    totals.added += section.added.size();
  }
  return totals;
}

void writeSummary(std::FILE* out, const SceneryDiff& diff) {
  if (diff.same()) {
    std::fputs("The files hold the same scenery.\n", out);
    return;
  }
  std::fputs("The sceneries differ:", out);
  // The first item follows the colon after a space and later ones after a comma, whichever items
  // are present: "The sceneries differ: the centre, 1 record moved, 3 records added."
  const char* separator = " ";
  for (HeaderField field : diff.header) {
    std::fprintf(out, "%sthe %s", separator, headerFieldName(field));
    separator = ", ";
  }
  Totals totals = totalsOf(diff);
  const struct {
    const char* name;
    std::size_t count;
  } kTotals[] = {{"reordered", totals.reordered},
                 {"moved", totals.moved},
                 {"removed", totals.removed},
                 {"added", totals.added}};
  for (const auto& total : kTotals) {
    // Skipped before the separator is used, so a zero total leaves no stray comma.
    if (total.count == 0) continue;
    std::fprintf(out, "%s%zu record%s %s", separator, total.count, plural(total.count), total.name);
    separator = ", ";
  }
  std::fputs(".\n", out);
}

}  // namespace

// Both sides must be the ones the diff was made from, since its record numbers are used to look up
// records in them.
void writeDiffText(const DiffSide& old, const DiffSide& now, const SceneryDiff& diff,
                   std::FILE* out) {
  std::fprintf(out, "--- %s\n+++ %s\n", old.scenery.fileName.c_str(), now.scenery.fileName.c_str());
  for (HeaderField field : diff.header) {
    writeField(out, '-', field, old.scenery, now.scenery);
    // The sides are swapped, so that the plus line shows the new value and still has the old one
    // to compare with.
    writeField(out, '+', field, now.scenery, old.scenery);
  }
  for (const SectionDiff& section : diff.sections) {
    writeCounts(out, section);
    writeRecords(out, old, now, section);
  }
  writeSummary(out, diff);
}

}  // namespace lister
