// The MAP report: a text file that tells, section by section, each record's
// old number and its new one, or that it was deleted or is new. The pass's
// outputs hold the file; these write its text.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "editor/core/pass_outputs.h"
#include "scenery/layout.h"

namespace keldrin {

// The first line, naming the scenery file.
void writeMapTitle(PassOutputs& outputs, const std::string& sceneryName);
// One line; old 0 is a new record, new 0 a deleted one.
void writeMapLine(PassOutputs& outputs, int oldNumber, int newNumber);
// The text of that line: "[NEW] ---> [%3d]\n", "[%3d] ---> [DELETED]\n" or
// "[%3d] ---> [%3d]\n", byte for byte as printf writes it, put together
// without printf, whose cost would be most of a pass with a MAP file.
using MapLineText = std::array<char, 40>;
std::string_view mapLineText(int oldNumber, int newNumber, MapLineText& line);
// The lines of a Reorder's section from its flags, indexed by old number
// from 1: the moved records take the first numbers, the others follow, each
// group in old order.
void writeReorderMap(PassOutputs& outputs, std::span<const std::uint8_t> movedFlags, int count);
// The section's title and column heads.
void writeMapSectionHead(PassOutputs& outputs, scenery::SectionKind section);

}  // namespace keldrin
