/*
 * Draws the selection screen and runs its key loop, both from one table that ties each entry to
 * its key and the place of its mark. A key is looked up there, changes the caller's
 * CategorySelection by the rules in applyKey, and then the marks are drawn again from that
 * selection. The selection is the only state; the screen just mirrors it. showEntryCount uses the
 * same table to place a count beside its entry, so the screen must have been drawn before.
 */
#include "editor/screens/selection_screen.h"

#include <cstdio>

#include "editor/screens/screen_frame.h"

namespace keldrin {
namespace {

// The fixed texts, drawn after the rules of rows 8, 21 and 23.
constexpr PlacedText kScreenTexts[] = {
    {7, 4, "CATEGORIES     |"},
    {8, 19, "+"},
    {7, 39, "OBJECT TYPES"},
    {9, 6, "1-Roads      |"},
    {10, 6, "2-Rivers     |"},
    {11, 6, "3-Objects    |"},
    {12, 6, "4-Mountains  |"},
    {13, 6, "5-Lines      |"},
    {14, 6, "6-Polygons   |"},
    {15, 6, "7-Runways    |"},
    {16, 6, "8-Navaids    |"},
    {17, 6, "9-Tim. Gates |"},
    {19, 1, "__________________|"},
    {9, 25, "A-Rect. Bldg. Flat     |     M-Multiside Bldg. Flat"},
    {10, 25, "B-Rect. Bldg. Peaked   |     N-Multiside Bldg. Peaked"},
    {11, 25, "C-'L' Bldg. Flat       |     O-Control Tower"},
    {12, 25, "D-'L' Bldg. Peaked     |     P-Radio Tower"},
    {13, 25, "E-Rev. 'L' Bldg. Flat  |     Q-Windsock"},
    {14, 25, "F-Rev. 'L' Bldg. Peaked|     R-Bridge"},
    {15, 25, "G-'T' Bldg. Flat       |     S-Suspension Bridge"},
    {16, 25, "H-'T' Bldg. Peaked     |     T-Coniferous Tree"},
    {17, 25, "I-'U' Bldg. Flat       |     U-Deciduous Tree"},
    {18, 25, "J-'U' Bldg. Peaked     |     V-Automobile"},
    {19, 25, "K-'H' Bldg. Flat       |     W-Fuel Box"},
    {20, 25, "L-'H' Bldg. Peaked     |     X-Thermal Generator"},
    {22, 1, "Select Categories/Types to be processed.  <ENTER> when done.  <ESC> to exit"},
};
constexpr int kRuleRows[] = {8, 21, 23};

// Row 18 of the categories: the SEE Objects line under Delete, else the
// column's '|' alone.
constexpr PlacedText kSeeObjectsLine = {18, 6, "0-SEE Objects|"};
// Column 19 is also where the '|' of the SEE Objects line falls: 14 characters from column 6.
constexpr PlacedText kSeeObjectsAbsent = {18, 19, "|"};

// The cursor rests on the last character of the row-22 text while a key is
// awaited.
constexpr int kKeyRow = 22;
constexpr int kKeyColumn = 75;

// Each entry's key and its mark, just left of the key on the screen. A
// pass's count of the entry's records stands 4 columns left of the mark.
struct EntryKey {
  int entry;
  char key;
  int markRow;
  int markColumn;
};
// Lookups search by key or entry, so the order of the rows does not matter to them. The positions
// must follow kScreenTexts: "A-Rect." starts in column 25, so its mark is in 24.
constexpr EntryKey kEntryKeys[] = {
    {0, '8', 16, 5},   {1, '6', 14, 5},   {2, '2', 10, 5},   {3, '1', 9, 5},    {4, '5', 13, 5},
    {5, '7', 15, 5},   {6, '4', 12, 5},   {7, '9', 17, 5},   {8, '3', 11, 5},   {9, '0', 18, 5},
    {10, 'A', 9, 24},  {11, 'B', 10, 24}, {12, 'C', 11, 24}, {13, 'D', 12, 24}, {14, 'E', 13, 24},
    {15, 'F', 14, 24}, {16, 'G', 15, 24}, {17, 'H', 16, 24}, {18, 'I', 17, 24}, {19, 'J', 18, 24},
    {20, 'K', 19, 24}, {21, 'L', 20, 24}, {22, 'M', 9, 53},  {23, 'N', 10, 53}, {24, 'O', 11, 53},
    {25, 'P', 12, 53}, {26, 'Q', 13, 53}, {27, 'R', 14, 53}, {28, 'S', 15, 53}, {29, 'T', 16, 53},
    {30, 'U', 17, 53}, {31, 'V', 18, 53}, {32, 'W', 19, 53}, {33, 'X', 20, 53},
};
// This catches a missing or surplus row, but not a wrong or repeated entry number.
static_assert(sizeof kEntryKeys / sizeof kEntryKeys[0] == scenery::kEntryCount);

// "label %s" with the name, cut to the screen's width.
std::string_view formatField(char (&field)[kScreenColumns + 1], const char* label,
                             std::string_view name) {
  // The precision is needed because a string_view need not end in a NUL. snprintf returns the
  // length the whole text would have had: a 12-character label, a blank and a 70-character name
  // give 83, which is cut to 80 below. The result points into `field`, so the caller's buffer must
  // outlive it.
  int length = std::snprintf(field, sizeof field, "%s %.*s", label, static_cast<int>(name.size()),
                             name.data());
  if (length < 0) length = 0;
  if (length > kScreenColumns) length = kScreenColumns;
  return std::string_view(field, static_cast<std::size_t>(length));
}

// Three digits and a blank fit before the mark: for a mark in column 24 the count takes columns 20
// to 22, right behind the '|' in column 19.
constexpr int kCountOffset = 4;

// Keys without an entry, <ENTER> among them, give nullptr.
const EntryKey* findKey(int key) {
  for (const EntryKey& entryKey : kEntryKeys) {
    if (entryKey.key == key) return &entryKey;
  }
  return nullptr;
}

int upperCase(int key) {
  return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

// Object types go on and off together with their section, so no type stays selected once Objects
// is switched off.
void setObjectsAndTypes(scenery::CategorySelection& selection, bool isSelected) {
  selection.setSelected(scenery::kObjectsEntry, isSelected);
  for (int entry = scenery::kFirstTypeEntry; entry < scenery::kEntryCount; ++entry) {
    selection.setSelected(entry, isSelected);
  }
}

// Keeps the rule that a selected type implies a selected Objects section. With Objects off,
// choosing one type selects both; choosing it again clears the type alone and leaves Objects on.
// The Objects key then clears the section and every type, even if only some were selected.
void applyKey(scenery::CategorySelection& selection, int key, bool deleteOperation) {
  const EntryKey* entryKey = findKey(key);
  if (entryKey == nullptr) return;
  int entry = entryKey->entry;
  if (entry == scenery::kObjectsEntry) {
    setObjectsAndTypes(selection, !selection.selected(scenery::kObjectsEntry));
  } else if (entry == scenery::kSeeObjectsEntry) {
    // Outside Delete the key is ignored, as its line is not on the screen.
    if (deleteOperation) selection.toggle(entry);
  } else {
    selection.toggle(entry);
    // Choosing a type makes no sense without its section.
    if (entry >= scenery::kFirstTypeEntry && selection.selected(entry)) {
      selection.setSelected(scenery::kObjectsEntry, true);
    }
  }
}

}  // namespace

void drawSelectionScreen(Terminal& terminal, std::string_view sourceName, std::string_view cutName,
                         bool deleteOperation, const scenery::CategorySelection& selection) {
  char sourceField[kScreenColumns + 1];
  char cutField[kScreenColumns + 1];
  terminal.clear();
  // Each field has its own buffer because both views are in use during this call. The CUT field
  // holds at least its label, so drawTitleBlock does not leave it out.
  drawTitleBlock(terminal, formatField(sourceField, kSourceFieldLabel, sourceName),
                 formatField(cutField, kCutFieldLabel, cutName));
  // A rule fills its whole row, so drawing row 8 later would wipe out the '+' at (8, 19).
  for (int row : kRuleRows) drawRule(terminal, row);
  for (const PlacedText& text : kScreenTexts) writeAt(terminal, text);
  writeAt(terminal, deleteOperation ? kSeeObjectsLine : kSeeObjectsAbsent);
  showSelection(terminal, selection, deleteOperation);
}

void showSelection(Terminal& terminal, const scenery::CategorySelection& selection,
                   bool deleteOperation) {
  for (const EntryKey& entryKey : kEntryKeys) {
    // Without Delete the mark's cell is left untouched, even if the entry is selected.
    if (entryKey.entry == scenery::kSeeObjectsEntry && !deleteOperation) continue;
    terminal.setPosition(entryKey.markRow, entryKey.markColumn);
    terminal.writeChar(selection.selected(entryKey.entry) ? '+' : ' ');
  }
}

// An entry that is not in the table writes nothing. The output is not flushed here, so a caller
// that wants the count seen during a pass must flush.
void showEntryCount(Terminal& terminal, int entry, int count) {
  for (const EntryKey& entryKey : kEntryKeys) {
    if (entryKey.entry != entry) continue;
    terminal.setPosition(entryKey.markRow, entryKey.markColumn - kCountOffset);
    char text[8];
    // The width is a minimum: 7 becomes "  7", while 1234 takes four columns and reaches the cell
    // next to the mark.
    std::snprintf(text, sizeof text, "%3d", count);
    terminal.write(text);
    return;
  }
}

bool selectCategories(Terminal& terminal, scenery::CategorySelection& selection,
                      bool deleteOperation) {
  for (;;) {
    // Set again on every turn, since drawing the marks moves the cursor away.
    terminal.setPosition(kKeyRow, kKeyColumn);
    int key = terminal.readKey();
    if (key == kKeyEscape || key == kKeyEndOfInput) {
      terminal.clear();
      // No key read follows to send the cleared screen, so it is flushed here. Changes already
      // made to the selection are not undone.
      terminal.flush();
      return false;
    }
    applyKey(selection, upperCase(key), deleteOperation);
    showSelection(terminal, selection, deleteOperation);
    // Tested after applyKey, which finds no entry for <ENTER> and so leaves the selection as it
    // was.
    if (key == kKeyEnter) return true;
  }
}

}  // namespace keldrin
