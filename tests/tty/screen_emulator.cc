/*
 * Turns a byte stream into a grid of characters and a cursor, so that a test can look at what a
 * program drew. feed() is a state machine whose state outlasts the call, so an escape sequence may
 * be split over two calls. Printable bytes go to print(), complete control sequences to
 * controlSequence(), and what neither handles is recorded through note() instead of being dropped.
 * The cursor counts from 0 inside, while row() and cells() take positions from 1.
 */
#include "tests/tty/screen_emulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace keldrin::testing {
namespace {

constexpr char kEscape = '\x1b';

std::string printable(std::string_view bytes) {
  std::string shown;
  // Unsigned, so that a byte above 0x7f is not sign-extended: 0xe9 becomes \xe9.
  for (unsigned char c : bytes) {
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

ScreenEmulator::ScreenEmulator() {
  for (auto& line : cells_) line.fill(' ');
}

void ScreenEmulator::feed(std::string_view bytes) {
  for (char c : bytes) {
    switch (state_) {
      case State::kText:
        if (c == kEscape) {
          state_ = State::kEscape;
        } else if (c == '\r') {
          column_ = 0;
          // The cursor goes back on the row just filled, so a full row followed by \r\n moves down
          // once, not twice.
          wrapPending_ = false;
        } else if (c == '\n') {
          lineFeed();
        } else if (c == '\b') {
          if (column_ > 0) --column_;
          wrapPending_ = false;
        } else if (c >= 0x20 && c < 0x7f) {
          print(c);
        } else {
          note(printable(std::string_view(&c, 1)));
        }
        break;
      case State::kEscape:
        if (c == '[') {
          // Cleared at the start of each sequence, since the digits of the last one are still
          // there.
          parameters_.clear();
          state_ = State::kControlSequence;
        } else {
          note("ESC " + printable(std::string_view(&c, 1)));
          state_ = State::kText;
        }
        break;
      case State::kControlSequence:
        if ((c >= '0' && c <= '9') || c == ';') {
          parameters_ += c;
        } else if (c >= 0x40 && c <= 0x7e) {
          controlSequence(c);
          state_ = State::kText;
        } else {
          // The sequence ends at this byte; what follows is read as text again.
          note("ESC [ " + parameters_ + printable(std::string_view(&c, 1)));
          state_ = State::kText;
        }
        break;
    }
  }
}

void ScreenEmulator::print(char c) {
  // The wrap is put off until a character needs it: the one in the last column leaves the cursor
  // there, and the next one starts the row below.
  if (wrapPending_) {
    column_ = 0;
    lineFeed();
  }
  cells_[row_][column_] = c;
  if (column_ == kColumns - 1)
    wrapPending_ = true;
  else
    ++column_;
}

void ScreenEmulator::lineFeed() {
  wrapPending_ = false;
  if (row_ < kRows - 1) {
    ++row_;
    return;
  }
  // On the last row the screen scrolls: the top row is rotated to the bottom and blanked, and row_
  // stays.
  std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
  cells_.back().fill(' ');
}

void ScreenEmulator::controlSequence(char final) {
  std::size_t separator = parameters_.find(';');
  // A missing number reads as 0, which the clamp below raises to 1. So ESC [ H goes to the top
  // left, and ESC [ 5;10 H sets row_ 4 and column_ 9.
  int first = std::atoi(parameters_.substr(0, separator).c_str());
  int second =
      separator == std::string::npos ? 0 : std::atoi(parameters_.substr(separator + 1).c_str());
  bool oneParameter = separator == std::string::npos;
  wrapPending_ = false;
  if (final == 'H' || final == 'f') {
    row_ = std::clamp(first, 1, kRows) - 1;
    column_ = std::clamp(second, 1, kColumns) - 1;
  } else if (final == 'J' && oneParameter && first <= 2) {
    // 0 erases from the cursor to the end, 1 from the start through the cursor, 2 does both. The
    // cursor does not move.
    if (first == 0 || first == 2) {
      erase(row_, column_, kColumns - 1);
      for (int r = row_ + 1; r < kRows; ++r) erase(r, 0, kColumns - 1);
    }
    if (first == 1 || first == 2) {
      for (int r = 0; r < row_; ++r) erase(r, 0, kColumns - 1);
      erase(row_, 0, first == 2 ? kColumns - 1 : column_);
    }
  } else if (final == 'K' && oneParameter && first <= 2) {
    erase(row_, first == 0 ? column_ : 0, first == 1 ? column_ : kColumns - 1);
  } else {
    note("ESC [ " + parameters_ + final);
  }
}

void ScreenEmulator::erase(int row, int fromColumn, int toColumn) {
  for (int c = fromColumn; c <= toColumn; ++c) cells_[row][c] = ' ';
}

void ScreenEmulator::note(std::string_view what) {
  unexpected_ += what;
  unexpected_ += '\n';
}

std::string ScreenEmulator::row(int row) const {
  std::string line = cells(row, 1, kColumns);
  // On a blank row find_last_not_of() gives npos, and npos + 1 is 0, so the whole line goes.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::string ScreenEmulator::cells(int row, int column, std::size_t length) const {
  // at() throws for a row off the screen, but a range past the right edge is cut short: with 80
  // columns, column 79 and length 5 give two characters.
  const auto& line = cells_.at(static_cast<std::size_t>(row - 1));
  std::size_t from = static_cast<std::size_t>(column - 1);
  return std::string(
      line.begin() + static_cast<std::ptrdiff_t>(std::min(from, line.size())),
      line.begin() + static_cast<std::ptrdiff_t>(std::min(from + length, line.size())));
}

std::string ScreenEmulator::text() const {
  std::string shown;
  std::string blankRows;
  for (int r = 1; r <= kRows; ++r) {
    std::string line = row(r);
    if (line.empty()) {
      // Blank rows are held back until a row with text follows, so those at the bottom of the
      // screen leave no trace in the result.
      blankRows += '\n';
      continue;
    }
    shown += blankRows + line + '\n';
    blankRows.clear();
  }
  return shown;
}

}  // namespace keldrin::testing
