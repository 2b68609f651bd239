// A terminal held in memory, for tests: a 25x80 grid of characters, the
// cursor, the error output collected in a string, and keys taken from a
// script by the contract of scripted_input.h. Nothing is echoed of a word
// read, as with a script on standard input.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "editor/screens/cursor.h"
#include "editor/screens/scripted_input.h"
#include "editor/screens/terminal.h"

namespace keldrin {

class MemoryTerminal final : public Terminal {
 public:
  explicit MemoryTerminal(std::string keys = {});
  MemoryTerminal(const MemoryTerminal&) = delete;
  MemoryTerminal& operator=(const MemoryTerminal&) = delete;

  void clear() override;
  void setPosition(int row, int column) override;
  void write(std::string_view text) override;
  int readKey() override;
  int readKeyEcho() override;
  std::optional<std::string> readWord(std::size_t maxLength) override;
  void writeErrorLine(std::string_view text) override;
  void flush() override {}

  // Row r (1-based) as 80 characters; empty when r is off the screen.
  std::string row(int r) const;
  // The character at (row, column); '\0' off the screen.
  char at(int row, int column) const;
  int cursorRow() const { return cursor_.row(); }
  int cursorColumn() const { return cursor_.column(); }
  // The 25 rows joined by '\n', for failure output.
  std::string screenText() const;
  // Everything writeErrorLine wrote, each line with its '\n'.
  const std::string& errorOutput() const { return errorOutput_; }

 private:
  void scrollUp();

  StringByteSource keys_;
  ScriptedInput input_;
  ScreenCursor cursor_;
  char cells_[kScreenRows][kScreenColumns];
  std::string errorOutput_;
};

}  // namespace keldrin
