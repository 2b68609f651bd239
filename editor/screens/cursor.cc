/*
 * Keeps a cursor within a fixed screen counted from 1 and reports how each step moved it.
 */
#include "editor/screens/cursor.h"

#include <algorithm>

#include "editor/screens/terminal.h"

namespace keldrin {

void ScreenCursor::moveTo(int row, int column) {
  row_ = std::clamp(row, 1, kScreenRows);
  column_ = std::clamp(column, 1, kScreenColumns);
}

CursorMove ScreenCursor::advance() {
  if (column_ < kScreenColumns) {
    ++column_;
    return CursorMove::kWithinRow;
  }
  return lineBreak();
}

CursorMove ScreenCursor::lineBreak() {
  column_ = 1;
  if (row_ < kScreenRows) {
    ++row_;
    return CursorMove::kNextRow;
  }
  // The row stays the last one; moving the text up is left to the caller.
  return CursorMove::kScrolled;
}

}  // namespace keldrin
