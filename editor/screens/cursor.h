// The cursor of the 25x80 screen and its wrap rule, shared by the real and
// the in-memory terminal so that both agree on where every character lands.
#pragma once

namespace keldrin {

// What a cursor step did.
enum class CursorMove {
  kWithinRow,  // still on the same row
  kNextRow,    // now at column 1 of the next row
  kScrolled,   // stepped below row 25: the screen scrolls up one row and
               // the cursor stays at column 1 of row 25
};

class ScreenCursor {
 public:
  int row() const { return row_; }
  int column() const { return column_; }

  // Places the cursor; a position off the screen is clamped onto it.
  void moveTo(int row, int column);
  // Steps behind a character just written at the cursor: a character in
  // column 80 moves the cursor to column 1 of the next row.
  CursorMove advance();
  // Moves to column 1 of the next row.
  CursorMove lineBreak();

 private:
  int row_ = 1;
  int column_ = 1;
};

}  // namespace keldrin
