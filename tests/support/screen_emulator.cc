/*
 * Turns a stream of bytes into screen contents with a three-state parser: plain text, just after
 * ESC, and inside a control sequence. The state and the collected parameters are members, so a
 * sequence may be split between two calls of feed(). A finished sequence goes to
 * controlSequence(), which hands those starting with '?' to privateMode(). Drawing, erasing and
 * cursor moves act on whichever screen is shown, and what is not understood is logged by note().
 * Cursor fields count from 0, while row and column arguments of the public methods count from 1.
 */
#include "tests/support/screen_emulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace scenery::testing {
namespace {

constexpr char kEscape = '\x1b';

std::string printable(std::string_view bytes) {
  std::string shown;
  for (char byte : bytes) {
    // Where char is signed, a byte such as 0xe9 would be negative and print as ffffffe9; converted
    // first, it prints as \xe9.
    auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    }
  }
  return shown;
}

}  // namespace

void ScreenCells::clear() {
  for (auto& line : cells_) line.fill(' ');
}

std::string ScreenCells::row(int row) const {
  std::string line = cells(row, 1, kColumns);
  // On a blank row the search returns npos, and npos + 1 wraps to 0, so the whole line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::string ScreenCells::cells(int row, int column, std::size_t length) const {
  // at() throws for a row outside 1 to 25.
  const auto& line = cells_.at(static_cast<std::size_t>(row - 1));
  std::size_t from = static_cast<std::size_t>(column - 1);
  // Both ends stop at the row's end: five cells from column 79 give only two.
  return std::string(
      line.begin() + static_cast<std::ptrdiff_t>(std::min(from, line.size())),
      line.begin() + static_cast<std::ptrdiff_t>(std::min(from + length, line.size())));
}

std::string ScreenCells::text() const {
  std::string shown;
  std::string blankRows;
  for (int r = 1; r <= kRows; ++r) {
    std::string line = row(r);
    if (line.empty()) {
      // Blank rows are held back until a later row has text, so those at the bottom never reach
      // the result. Text on rows 1 and 3 gives "a\n\nb\n".
      blankRows += '\n';
      continue;
    }
    shown += blankRows + line + '\n';
    blankRows.clear();
  }
  return shown;
}

void ScreenEmulator::feed(std::string_view bytes) {
  for (char c : bytes) {
    // Looked up again for each byte, because a sequence earlier in the same call may have switched
    // screens.
    ScreenCells& cells = screen();
    switch (state_) {
      case State::kText:
        if (c == kEscape) {
          state_ = State::kEscape;
        } else if (c == '\r') {
          cells.column_ = 0;
          cells.wrapPending_ = false;
        } else if (c == '\n') {
          lineFeed();
        } else if (c == '\b') {
          if (cells.column_ > 0) --cells.column_;
          cells.wrapPending_ = false;
        } else if (c >= 0x20 && c < 0x7f) {
          print(c);
        } else {
          note(printable(std::string_view(&c, 1)));
        }
        break;
      case State::kEscape:
        if (c == '[') {
          parameters_.clear();
          state_ = State::kControlSequence;
        } else {
          note("ESC " + printable(std::string_view(&c, 1)));
          state_ = State::kText;
        }
        break;
      case State::kControlSequence:
        // A '?' is accepted only in first place, so controlSequence() can recognise a private
        // sequence by its first character.
        if ((c >= '0' && c <= '9') || c == ';' || (c == '?' && parameters_.empty())) {
          parameters_ += c;
        } else if (c >= 0x40 && c <= 0x7e) {
          controlSequence(c);
          state_ = State::kText;
        } else if (c == kEscape) {
          // A terminal drops a sequence cut short and starts the next.
          note("ESC [ " + parameters_ + " cut short");
          state_ = State::kEscape;
        } else {
          note("ESC [ " + parameters_ + printable(std::string_view(&c, 1)));
          state_ = State::kText;
        }
        break;
    }
  }
}

void ScreenEmulator::print(char c) {
  ScreenCells& cells = screen();
  // The wrap waits for the next character, so filling column 80 of the last row does not scroll by
  // itself, and 80 characters followed by CR LF move down one row, not two.
  if (cells.wrapPending_) {
    cells.column_ = 0;
    lineFeed();
  }
  cells.cells_[static_cast<std::size_t>(cells.row_)][static_cast<std::size_t>(cells.column_)] = c;
  if (cells.column_ == kColumns - 1)
    cells.wrapPending_ = true;
  else
    ++cells.column_;
}

void ScreenEmulator::lineFeed() {
  ScreenCells& cells = screen();
  cells.wrapPending_ = false;
  if (cells.row_ < kRows - 1) {
    ++cells.row_;
    return;
  }
  // The top row moves to the back and is blanked there, while the cursor stays in the last row.
  // The column is kept; only CR returns it to the start.
  std::rotate(cells.cells_.begin(), cells.cells_.begin() + 1, cells.cells_.end());
  cells.cells_.back().fill(' ');
}

void ScreenEmulator::controlSequence(char final) {
  if (parameters_.starts_with('?')) return privateMode(final);
  ScreenCells& cells = screen();
  std::size_t separator = parameters_.find(';');
  // A missing number reads as 0: "12;40" gives 12 and 40, and an empty string gives 0 and 0.
  int first = std::atoi(parameters_.substr(0, separator).c_str());
  int second =
      separator == std::string::npos ? 0 : std::atoi(parameters_.substr(separator + 1).c_str());
  bool oneParameter = separator == std::string::npos;
  cells.wrapPending_ = false;
  if (final == 'H' || final == 'f') {
    // Raises an omitted 0 to 1 and stops at the edges: "99;" puts the cursor in the last row,
    // first column.
    cells.row_ = std::clamp(first, 1, kRows) - 1;
    cells.column_ = std::clamp(second, 1, kColumns) - 1;
  } else if (final == 'J' && oneParameter && first <= 2) {
    // The value 2 runs both this block and the next, which together cover the screen. The cursor
    // does not move.
    if (first == 0 || first == 2) {
      erase(cells.row_, cells.column_, kColumns - 1);
      for (int r = cells.row_ + 1; r < kRows; ++r) erase(r, 0, kColumns - 1);
    }
    if (first == 1 || first == 2) {
      for (int r = 0; r < cells.row_; ++r) erase(r, 0, kColumns - 1);
      erase(cells.row_, 0, first == 2 ? kColumns - 1 : cells.column_);
    }
  } else if (final == 'K' && oneParameter && first <= 2) {
    erase(cells.row_, first == 0 ? cells.column_ : 0, first == 1 ? cells.column_ : kColumns - 1);
  } else if (oneParameter && (final == 'A' || final == 'B' || final == 'C' || final == 'D')) {
    // The cursor moved by a count, 1 when left out (a console host that
    // draws its own screen on the terminal moves it so).
    const int count = std::max(first, 1);
    if (final == 'A') cells.row_ = std::max(cells.row_ - count, 0);
    if (final == 'B') cells.row_ = std::min(cells.row_ + count, kRows - 1);
    if (final == 'C') cells.column_ = std::min(cells.column_ + count, kColumns - 1);
    if (final == 'D') cells.column_ = std::max(cells.column_ - count, 0);
  } else {
    note("ESC [ " + parameters_ + final);
  }
}

void ScreenEmulator::privateMode(char final) {
  if (parameters_ != "?1049" || (final != 'h' && final != 'l')) {
    note("ESC [ " + parameters_ + final);
    return;
  }
  bool toAlternate = final == 'h';
  switches_ += toAlternate ? '+' : '-';
  if (toAlternate) {
    alternate_.clear();
    // The cursor must be copied before onAlternate_ changes, while screen() is still the one being
    // left. Going back needs no copy, since normal_ is not written to while the alternate screen
    // is shown.
    alternate_.row_ = screen().row_;
    alternate_.column_ = screen().column_;
    alternate_.wrapPending_ = false;
  }
  onAlternate_ = toAlternate;
}

void ScreenEmulator::erase(int row, int fromColumn, int toColumn) {
  auto& cells = screen().cells_[static_cast<std::size_t>(row)];
  for (int c = fromColumn; c <= toColumn; ++c) cells[static_cast<std::size_t>(c)] = ' ';
}

void ScreenEmulator::note(std::string_view what) {
  unexpected_ += what;
  unexpected_ += '\n';
}

}  // namespace scenery::testing
