// The editor's text screen and keyboard: a 25-row by 80-column character
// screen with positioned output, and single-key and word input.
//
// Two implementations: the real terminal (real_terminal.h, ECMA-48 sequences
// over a console device, or plain byte reads when the keyboard is not a
// terminal) and, for tests, an in-memory one (tests/support).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keldrin {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// Key codes returned by the key reads besides ordinary characters.
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyEnter = 13;
// Input ended, or an interrupting signal arrived: the run is abandoned as
// on <ESC>.
inline constexpr int kKeyEndOfInput = -1;

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Every cell blank, cursor at (1, 1).
  virtual void clear() = 0;
  // Moves the cursor; row and column count from 1.
  virtual void setPosition(int row, int column) = 0;
  // Writes at the cursor and leaves the cursor behind the last character.
  // A character written in column 80 moves the cursor to column 1 of the
  // next row; "\n" moves it to column 1 of the next row. Below row 25 the
  // screen scrolls up by one row.
  virtual void write(std::string_view text) = 0;
  void writeChar(char c) { write(std::string_view(&c, 1)); }

  // One key without echo. <ENTER> reads as kKeyEnter, <ESC> as kKeyEscape,
  // the end of input or an interrupt as kKeyEndOfInput.
  virtual int readKey() = 0;
  // One key; a printable key is written at the cursor, a control key never.
  virtual int readKeyEcho() = 0;
  // One blank-delimited word of at most maxLength characters from a typed
  // line; nullopt at the end of input, on an interrupt, or when <ESC>
  // cancels the line on a terminal (where no control key is ever taken
  // into the line).
  virtual std::optional<std::string> readWord(std::size_t maxLength) = 0;

  // The system's text that ends a failure message, on the error output,
  // followed by a line break.
  virtual void writeErrorLine(std::string_view text) = 0;

  // Sends buffered screen output to the terminal.
  virtual void flush() = 0;
};

}  // namespace keldrin
