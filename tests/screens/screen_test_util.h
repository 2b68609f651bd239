// Builds the expected contents of a screen row for the screen tests.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace keldrin::testing {

struct RowPiece {
  int column;
  std::string_view text;
};

// An 80-column row, blank but for the pieces written at their columns.
inline std::string expectedRow(std::initializer_list<RowPiece> pieces) {
  std::string row(80, ' ');
  for (const RowPiece& piece : pieces)
    row.replace(static_cast<std::size_t>(piece.column - 1), piece.text.size(), piece.text);
  return row;
}

}  // namespace keldrin::testing
