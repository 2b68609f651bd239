/*
 * Draws what the editor's screens have in common, using nothing of the terminal but its
 * positioning, writing, clearing and flushing. Placed texts go through writeAt and whole rows
 * through fillRow; the message line combines a blanked row with a text behind it. The drawing
 * functions keep no state and leave the cursor where their last write ended, so a caller that
 * writes next must know that place or set its own.
 */
#include "editor/screens/screen_frame.h"

#include <cstdio>
#include <cstring>

namespace keldrin {
namespace {

constexpr PlacedText kNotices[] = {
    {2, 25, "Scenery group editor for .SC1 files"},
    {3, 30, "Free to use, copy and change"},
};

constexpr PlacedText kMenuLines[] = {
    {10, 5, "<M>ove Object Group   - Move a group of objects within a .SC1 file"},
    {11, 5, "Move <A>ll Objects    - Move all objects within the .SC1 file"},
    {12, 5, "<D>elete Object Group - Delete a group of objects from a .SC1 file"},
    {13, 5, "<C>opy Object Group   - Copy a group from a .SC1 file to a .CUT file"},
    {14, 5, "Cu<T> Object Group    - Cut a group from a .SC1 file to a .CUT file"},
    {15, 5, "<P>aste Object Group  - Paste a .CUT file into a .SC1 file"},
    {16, 5, "<R>eorder Object Group- Move selected group of objects to top of list"},
};

constexpr int kTitleRow = 1;
// With revision "1.9" the title is 18 characters long and covers columns 32 to 49, which leaves 31
// blank columns on either side.
constexpr int kTitleColumn = 32;

// The 80th character moves the cursor on to column 1 of the next row, so text meant for this row
// needs a new setPosition. Filling row 25 would scroll the screen.
void fillRow(Terminal& terminal, int row, char fill) {
  char cells[kScreenColumns];
  std::memset(cells, fill, sizeof cells);
  terminal.setPosition(row, 1);
  terminal.write(std::string_view(cells, sizeof cells));
}

}  // namespace

void writeAt(Terminal& terminal, const PlacedText& placed) {
  terminal.setPosition(placed.row, placed.column);
  terminal.write(placed.text);
}

void clearRow(Terminal& terminal, int row) {
  fillRow(terminal, row, ' ');
}

void drawRule(Terminal& terminal, int row) {
  fillRow(terminal, row, '-');
}

void putMessage(Terminal& terminal, std::string_view text) {
  clearRow(terminal, kMessageRow);
  terminal.setPosition(kMessageRow, 1);
  terminal.write(text);
}

void showMessage(Terminal& terminal, std::string_view text) {
  putMessage(terminal, text);
  terminal.flush();
}

void drawTitleBlock(Terminal& terminal, std::string_view sourceField, std::string_view cutField) {
  char title[kScreenColumns + 1];
  // A title longer than 80 characters is cut here, not written past the buffer.
  std::snprintf(title, sizeof title, kTitleTemplate, kRevision);
  writeAt(terminal, {kTitleRow, kTitleColumn, title});
  for (const PlacedText& notice : kNotices) writeAt(terminal, notice);
  drawRule(terminal, kFileFieldRow - 1);
  writeAt(terminal, {kFileFieldRow, kSourceFieldColumn, sourceField});
  if (!cutField.empty()) writeAt(terminal, {kFileFieldRow, kCutFieldColumn, cutField});
  drawRule(terminal, kFileFieldRow + 1);
}

void drawMenuScreen(Terminal& terminal) {
  terminal.clear();
  drawTitleBlock(terminal, kSourceFieldLabel, {});
  for (const PlacedText& line : kMenuLines) writeAt(terminal, line);
}

void showSourceFileName(Terminal& terminal, std::string_view name) {
  writeAt(terminal, {kFileFieldRow, kSourceNameColumn, name});
}

// The label is written too, because drawMenuScreen leaves the CUT field out. "Cut File:" covers
// columns 51 to 59, so the name at 61 follows one blank.
void showCutFileName(Terminal& terminal, std::string_view name) {
  writeAt(terminal, {kFileFieldRow, kCutFieldColumn, kCutFieldLabel});
  writeAt(terminal, {kFileFieldRow, kCutNameColumn, name});
}

void showFailure(Terminal& terminal, std::string_view text, std::string_view reason) {
  // The single blank leaves the cursor at (24, 2), and the text follows there without a
  // setPosition.
  showMessage(terminal, " ");
  terminal.write(text);
  terminal.writeErrorLine(reason);
}

}  // namespace keldrin
