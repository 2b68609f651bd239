// What every screen of the editor shares: the row operations, the message
// line, the title block with the file fields, the menu screen and the one
// form of every failure message.
#pragma once

#include <string_view>

#include "editor/screens/terminal.h"
#include "version.h"

namespace keldrin {

// Every prompt, progress text and failure message goes on this row.
inline constexpr int kMessageRow = 24;

// The title's revision is the project's major and minor version: "1.9".
inline constexpr const char* kRevision = project::kRevision;
inline constexpr char kTitleTemplate[] = "KELDRIN - Rev. %s";

// The file fields on row 5: the labels, and the columns the names go in.
inline constexpr int kFileFieldRow = 5;
inline constexpr int kSourceFieldColumn = 6;
inline constexpr int kSourceNameColumn = 19;
inline constexpr int kCutFieldColumn = 51;
inline constexpr int kCutNameColumn = 61;
inline constexpr char kSourceFieldLabel[] = "Source File:";
inline constexpr char kCutFieldLabel[] = "Cut File:";

// A text and the position it is written at.
struct PlacedText {
  int row;
  int column;
  std::string_view text;
};
void writeAt(Terminal& terminal, const PlacedText& placed);

// Row `row` blanked over all 80 columns; the cursor ends at column 1 of the
// next row.
void clearRow(Terminal& terminal, int row);
// Row `row` filled with 80 '-'.
void drawRule(Terminal& terminal, int row);
// The message line blanked, then `text` written unchanged from (24, 1);
// the cursor stays right behind it. It shows at the terminal's next flush.
void putMessage(Terminal& terminal, std::string_view text);
// putMessage(), then the output flushed, so that a progress text shows
// while the work goes on.
void showMessage(Terminal& terminal, std::string_view text);

// Rows 1 to 6 of both screens on a cleared screen: title, notices, rules,
// and the file fields written as given (`cutField` empty: no CUT field).
void drawTitleBlock(Terminal& terminal, std::string_view sourceField, std::string_view cutField);
// The first screen of a run: title block, "Source File:" and the operations.
void drawMenuScreen(Terminal& terminal);
// The file names written into the menu screen's fields once they are known.
void showSourceFileName(Terminal& terminal, std::string_view name);
void showCutFileName(Terminal& terminal, std::string_view name);

// A failure message: the message line blanked to one blank, `text` written
// from column 2, then the reason (the system's text) on the error output.
void showFailure(Terminal& terminal, std::string_view text, std::string_view reason);

}  // namespace keldrin
