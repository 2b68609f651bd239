/*
 * Plays a terminal by storing characters in a grid and handing key reads to a script reader.
 * Written text goes through cursor_, which says after each character whether the grid must scroll;
 * readKeyEcho joins both sides by writing the key it read. Rows and columns are 1-based for
 * callers and 0-based in cells_.
 */
#include "tests/support/memory_terminal.h"

#include <cstring>
#include <utility>

namespace keldrin {
namespace {

bool onScreen(int row, int column) {
  return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
}

}  // namespace

// input_ is built from keys_, so keys_ must stay declared before it.
MemoryTerminal::MemoryTerminal(std::string keys) : keys_(std::move(keys)), input_(keys_) {
  clear();
}

void MemoryTerminal::clear() {
  std::memset(cells_, ' ', sizeof cells_);
  cursor_.moveTo(1, 1);
}

void MemoryTerminal::setPosition(int row, int column) {
  cursor_.moveTo(row, column);
}

void MemoryTerminal::write(std::string_view text) {
  for (char c : text) {
    CursorMove move;
    if (c == '\n') {
      move = cursor_.lineBreak();
    } else {
      // The character is stored before the cursor advances, since advancing may scroll the row it
      // belongs to.
      cells_[cursor_.row() - 1][cursor_.column() - 1] = c;
      move = cursor_.advance();
    }
    if (move == CursorMove::kScrolled) scrollUp();
  }
}

void MemoryTerminal::scrollUp() {
  // Rows 2 to 25 move onto rows 1 to 24; the ranges overlap, which memmove allows and memcpy does
  // not.
  std::memmove(cells_[0], cells_[1], sizeof cells_ - sizeof cells_[0]);
  std::memset(cells_[kScreenRows - 1], ' ', sizeof cells_[0]);
}

int MemoryTerminal::readKey() {
  return input_.readKey();
}

int MemoryTerminal::readKeyEcho() {
  int key = readKey();
  if (isPrintableKey(key)) writeChar(static_cast<char>(key));
  return key;
}

std::optional<std::string> MemoryTerminal::readWord(std::size_t maxLength) {
  return input_.readWord(maxLength);
}

void MemoryTerminal::writeErrorLine(std::string_view text) {
  errorOutput_.append(text);
  errorOutput_.push_back('\n');
}

std::string MemoryTerminal::row(int r) const {
  if (!onScreen(r, 1)) return {};
  return std::string(cells_[r - 1], kScreenColumns);
}

char MemoryTerminal::at(int row, int column) const {
  if (!onScreen(row, column)) return '\0';
  return cells_[row - 1][column - 1];
}

std::string MemoryTerminal::screenText() const {
  std::string text;
  for (int r = 1; r <= kScreenRows; ++r) {
    if (r > 1) text.push_back('\n');
    text.append(row(r));
  }
  return text;
}

}  // namespace keldrin
