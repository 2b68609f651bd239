#include "editor/sections/map_report.h"

#include <cstdio>

namespace keldrin {

void writeMapTitle(PassOutputs& outputs, const std::string& sceneryName) {
  char line[120];
  std::snprintf(line, sizeof line, "KELDRIN MAP file for %s\n", sceneryName.c_str());
  outputs.writeMap(line, MapText::Title);
}

void writeMapLine(PassOutputs& outputs, int oldNumber, int newNumber) {
  char line[80];
  if (oldNumber == 0)
    std::snprintf(line, sizeof line, "[NEW] ---> [%3d]\n", newNumber);
  else if (newNumber == 0)
    std::snprintf(line, sizeof line, "[%3d] ---> [DELETED]\n", oldNumber);
  else
    std::snprintf(line, sizeof line, "[%3d] ---> [%3d]\n", oldNumber, newNumber);
  outputs.writeMap(line, MapText::Line);
}

void writeReorderMap(PassOutputs& outputs, std::span<const std::uint8_t> movedFlags, int count) {
  int moved = 0;
  for (int i = 1; i <= count; ++i) moved += movedFlags[static_cast<std::size_t>(i)] != 0;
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
