/*
 * Turns a finished diff into the report's text, appended piece by piece to one string that the
 * helpers pass along. appendDiffText sets the order: the two names, a minus and a plus line for
 * each differing header field, then each section's counts followed by its records, and last the
 * summary. The matching is already done: counts and record numbers come from the SceneryDiff,
 * while kinds and header values are looked up in the two sides. Both sides must therefore be the
 * ones the diff was made from, in the same order.
 */
#include "diff/text.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "scenery/shown_text.h"

namespace diff {
namespace {

using scenery::SectionKind;

// Appends what printf would write; every line of the report is short.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void appendf(std::string& out, const char* format, ...) {
  char line[256];
  std::va_list arguments;
  va_start(arguments, format);
  int length = std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  // vsnprintf returns the length the whole text would have had, not what fitted: a text of 300
  // characters gives 300, but only 255 and the closing null are in the buffer. A negative result
  // is an error and appends nothing.
  if (length > 0) out.append(line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
}

void appendField(std::string& out, char sign, HeaderField field, const ComparedScenery& scenery,
                 const ComparedScenery& other) {
  // The parameter shares its name with the namespace. A name before :: is looked up only among
  // namespaces, types and templates, so scenery::SceneryHeader still means the namespace.
  const scenery::SceneryHeader& header = scenery.header;
  switch (field) {
    case HeaderField::Description:
      appendf(out, "%c Description: ", sign);
      // One line, whatever its bytes: nothing reaches a terminal raw.
      scenery::appendShownText(out, scenery.description);
      out += '\n';
      return;
    case HeaderField::Centre: {
      scenery::Location centre = header.centre();
      appendf(out, "%c Centre: %.4f:%.4f\n", sign, scenery::rawToWorking(centre.u),
              scenery::rawToWorking(centre.v));
      return;
    }
    case HeaderField::Boundary: {
      std::uint32_t miles = scenery::boundaryMiles(header.boundary());
      appendf(out, "%c Boundary: %u miles", sign, static_cast<unsigned>(miles));
      // Two values of one mile are told apart by the field itself.
      if (miles == scenery::boundaryMiles(other.header.boundary()))
        appendf(out, " (field %u)", static_cast<unsigned>(header.boundary()));
      out += '\n';
      return;
    }
  }
}

const char* plural(std::size_t count) {
  return count == 1 ? "" : "s";
}

void appendCounts(std::string& out, const SectionDiff& section) {
  const scenery::SectionLayout& layout = scenery::sectionLayout(section.section);
  appendf(out, "[%d] %s, ", layout.number, layout.name);
  // Equal counts do not mean equal records: five against five with one replaced gives "5 records:
  // 4 unchanged, 1 removed, 1 added".
  if (section.oldCount == section.newCount)
    appendf(out, "%zu record%s: ", section.oldCount, plural(section.oldCount));
  else
    appendf(out, "%zu -> %zu records: ", section.oldCount, section.newCount);
  if (section.same()) {
    out += "no change\n";
    return;
  }
  appendf(out, "%zu unchanged", section.unchanged);
  const struct {
    const char* name;
    std::size_t count;
  } kCounts[] = {{"reordered", section.reordered.size()},
                 {"moved", section.moved.size()},
                 {"removed", section.removed.size()},
                 {"added", section.added.size()}};
  for (const auto& count : kCounts)
    if (count.count > 0) appendf(out, ", %zu %s", count.count, count.name);
  out += '\n';
}

// A shift with its sign always shown: "+3.0000" or "-0.2500".
const char* shiftSign(double value) {
  // printf writes the minus itself, so only the plus is added. signbit also catches negative zero,
  // which printf shows as "-0.0000"; a test for less than zero would give "+-0.0000".
  return std::signbit(value) ? "" : "+";
}

// The kind as the listing names it, after a space; nothing for none.
void endWithKind(std::string& out, const ComparedRecord& record) {
  const char* name = record.kindName();
  if (*name != '\0') out.append(" ").append(name);
  out += '\n';
}

// Kinds are looked up in the new scenery by new number, except for removed records, which have a
// number only in the old one.
void appendRecords(std::string& out, const DiffSide& old, const DiffSide& now,
                   const SectionDiff& section) {
  SectionKind kind = section.section;
  for (const RecordPair& pair : section.reordered) {
    appendf(out, "  reordered [%4d] -> [%4d]", pair.oldNumber, pair.newNumber);
    endWithKind(out, recordOf(now.scenery, kind, pair.newNumber));
  }
  for (const MovedRecord& moved : section.moved) {
    appendf(out, "  moved     [%4d] -> [%4d] %s%.4f:%s%.4f", moved.oldNumber, moved.newNumber,
            shiftSign(moved.du), moved.du, shiftSign(moved.dv), moved.dv);
    endWithKind(out, recordOf(now.scenery, kind, moved.newNumber));
  }
  for (int removed : section.removed) {
    appendf(out, "  removed   [%4d]", removed);
    endWithKind(out, recordOf(old.scenery, kind, removed));
  }
  for (int added : section.added) {
    appendf(out, "  added             [%4d]", added);
    endWithKind(out, recordOf(now.scenery, kind, added));
  }
}

struct Totals {
  std::size_t reordered = 0, moved = 0, removed = 0, added = 0;
};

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

void appendSummary(std::string& out, const SceneryDiff& diff) {
  if (diff.same()) {
    out += "The files hold the same scenery.\n";
    return;
  }
  out += "The sceneries differ:";
  // The separator is carried through both loops, so only the first item follows the colon without
  // a comma: "The sceneries differ: the description, 1 record moved, 3 records added."
  const char* separator = " ";
  for (HeaderField field : diff.header) {
    appendf(out, "%sthe %s", separator, headerFieldName(field));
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
    if (total.count == 0) continue;
    appendf(out, "%s%zu record%s %s", separator, total.count, plural(total.count), total.name);
    separator = ", ";
  }
  out += ".\n";
}

}  // namespace

void appendDiffText(const DiffSide& old, const DiffSide& now, const SceneryDiff& diff,
                    std::string& out) {
  // Names are appended directly because appendf would cut a long one at 255 bytes.
  out.append("--- ");
  scenery::appendShownText(out, old.scenery.fileName);
  out.append("\n+++ ");
  scenery::appendShownText(out, now.scenery.fileName);
  out.append("\n");
  for (HeaderField field : diff.header) {
    appendField(out, '-', field, old.scenery, now.scenery);
    // The sides swap places here, so that each line prints its own value and has the opposite one
    // to compare miles with.
    appendField(out, '+', field, now.scenery, old.scenery);
  }
  for (const SectionDiff& section : diff.sections) {
    appendCounts(out, section);
    appendRecords(out, old, now, section);
  }
  appendSummary(out, diff);
}

}  // namespace diff
