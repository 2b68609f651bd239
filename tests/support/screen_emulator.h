// A small terminal emulator for the tests that run the editor on a
// pseudo-terminal: an 80-column by 25-row screen that shows what a
// terminal shows for the bytes the editor and the terminal's line
// discipline send.
//
// Understood, as a VT100-style terminal does them:
//   printable ASCII  written at the cursor; a character in column 80 leaves
//                    the cursor there with a wrap pending, and the next
//                    printable character goes to column 1 of the next row
//   CR, LF, BS       column 1; next row (scrolling at row 25); one left
//   CUP  ESC [ r ; c H    cursor to (r, c), both 1 when left out
//   ED   ESC [ n J        erase below (0), above (1) or everything (2)
//   EL   ESC [ n K        erase right of (0), left of (1) or the whole row (2)
//   CUU, CUD, CUF, CUB  ESC [ n A, B, C, D   cursor up, down, right, left
//   ESC [ ? 1049 h        the alternate screen shown, cleared, the cursor
//                         where it was; ESC [ ? 1049 l shows the normal
//                         screen again as it was, with its cursor. The
//                         alternate screen keeps what it showed until the
//                         next switch to it.
// Any other byte or sequence changes nothing on the screen and is noted, so
// that a test can check that the editor sends nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace scenery::testing {

// The cells of one screen and its cursor.
class ScreenCells {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  ScreenCells() { clear(); }
  void clear();

  // Row 1 to 25 as shown, without its trailing blanks.
  std::string row(int row) const;
  // The text of `length` cells from (row, column), blanks included.
  std::string cells(int row, int column, std::size_t length) const;
  // Every row without its trailing blanks, each ended by "\n", the blank
  // rows below the last written one left out: "" for a blank screen.
  std::string text() const;

  int cursorRow() const { return row_ + 1; }
  int cursorColumn() const { return column_ + 1; }

 private:
  friend class ScreenEmulator;

  std::array<std::array<char, kColumns>, kRows> cells_;
  int row_ = 0;  // the cursor, counted from 0
  int column_ = 0;
  bool wrapPending_ = false;
};

class ScreenEmulator {
 public:
  static constexpr int kRows = ScreenCells::kRows;
  static constexpr int kColumns = ScreenCells::kColumns;

  void feed(std::string_view bytes);

  // The screen shown.
  const ScreenCells& shown() const { return onAlternate_ ? alternate_ : normal_; }
  // The alternate screen, shown or not.
  const ScreenCells& alternate() const { return alternate_; }
  std::string row(int row) const { return shown().row(row); }
  std::string cells(int row, int column, std::size_t length) const {
    return shown().cells(row, column, length);
  }
  std::string text() const { return shown().text(); }
  int cursorRow() const { return shown().cursorRow(); }
  int cursorColumn() const { return shown().cursorColumn(); }

  // Whether the alternate screen is shown.
  bool onAlternateScreen() const { return onAlternate_; }
  // Every switch of the screens in order: '+' to the alternate screen, '-'
  // back to the normal one.
  const std::string& screenSwitches() const { return switches_; }

  // What was not understood, one entry per line ("" when everything was).
  const std::string& unexpected() const { return unexpected_; }

 private:
  enum class State { kText, kEscape, kControlSequence };

  ScreenCells& screen() { return onAlternate_ ? alternate_ : normal_; }
  void print(char c);
  void lineFeed();
  void controlSequence(char final);
  void privateMode(char final);
  void erase(int row, int fromColumn, int toColumn);
  void note(std::string_view what);

  ScreenCells normal_;
  ScreenCells alternate_;
  bool onAlternate_ = false;
  std::string switches_;
  State state_ = State::kText;
  std::string parameters_;
  std::string unexpected_;
};

}  // namespace scenery::testing
