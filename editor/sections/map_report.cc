/*
 * Builds the MAP report's text and hands it to PassOutputs, tagged by the kind of text. Record
 * lines are put together in a caller's buffer, section heads with snprintf. A Reorder's lines need
 * the section's complete flags first, since the first staying record's number depends on how many
 * moved.
 */
#include "editor/sections/map_report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace keldrin {

// The name in full, however long: a fixed buffer would cut a long path
// and the line's end with it.
void writeMapTitle(PassOutputs& outputs, const std::string& sceneryName) {
  outputs.writeMap("KELDRIN MAP file for " + sceneryName + "\n", MapText::Title);
}

namespace {

char* putText(char* at, std::string_view text) {
  return std::copy(text.begin(), text.end(), at);
}

// "%3d": the number right-aligned in at least three columns.
char* putNumber(char* at, int number) {
  // Sixteen characters hold a 32-bit int with its sign, so the to_chars result is used without an
  // error check.
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  for (std::ptrdiff_t width = end - digits; width < 3; ++width) *at++ = ' ';
  return std::copy(digits, end, at);
}

}  // namespace

std::string_view mapLineText(int oldNumber, int newNumber, MapLineText& line) {
  char* at = putText(line.data(), "[");
  at = oldNumber == 0 ? putText(at, "NEW") : putNumber(at, oldNumber);
  at = putText(at, "] ---> [");
  // DELETED needs an old number: with both 0 the line reads "[NEW] ---> [  0]".
  at = oldNumber != 0 && newNumber == 0 ? putText(at, "DELETED") : putNumber(at, newNumber);
  at = putText(at, "]\n");
  return std::string_view(line.data(), static_cast<std::size_t>(at - line.data()));
}

void writeMapLine(PassOutputs& outputs, int oldNumber, int newNumber) {
  MapLineText line;
  outputs.writeMap(mapLineText(oldNumber, newNumber, line), MapText::Line);
}

void writeReorderMap(PassOutputs& outputs, std::span<const std::uint8_t> movedFlags, int count) {
  int moved = 0;
  for (int i = 1; i <= count; ++i) moved += movedFlags[static_cast<std::size_t>(i)] != 0;
  // With 5 records of which 2 and 4 moved, those two become 1 and 2, and records 1, 3 and 5 become
  // 3, 4 and 5.
  int nextMoved = 0;
  int nextStaying = moved;
  for (int i = 1; i <= count; ++i)
    writeMapLine(outputs, i, movedFlags[static_cast<std::size_t>(i)] ? ++nextMoved : ++nextStaying);
}

void writeMapSectionHead(PassOutputs& outputs, scenery::SectionKind section) {
  const scenery::SectionLayout& layout = scenery::sectionLayout(section);
  char title[40];
  std::snprintf(title, sizeof title, "\n[%d] %s\n", layout.number, layout.name);
  outputs.writeMap(title, MapText::SectionHead);
  outputs.writeMap("Orig.       New\n", MapText::SectionHead);
  outputs.writeMap("----------------\n", MapText::SectionHead);
}

}  // namespace keldrin
