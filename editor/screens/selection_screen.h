// The selection screen: the user chooses the sections (categories) and the
// object types that the operation applies to. The screen stays in place
// while the passes run and write their counts into it.
#pragma once

#include <string_view>

#include "editor/screens/terminal.h"
#include "scenery/category_selection.h"

namespace keldrin {

// The whole screen on a cleared terminal, ending with the marks. The SEE
// Objects line and mark appear only under Delete; an empty cutName leaves
// "Cut File: " alone.
void drawSelectionScreen(Terminal& terminal, std::string_view sourceName, std::string_view cutName,
                         bool deleteOperation, const scenery::CategorySelection& selection);
// Every entry's mark: '+' when selected, a blank when not.
void showSelection(Terminal& terminal, const scenery::CategorySelection& selection,
                   bool deleteOperation);
// The count of a pass's records of an entry (a section or an object type),
// at least three columns wide, on the entry's row left of its mark.
void showEntryCount(Terminal& terminal, int entry, int count);
// The key loop: toggles entries until <ENTER>, then returns true. On <ESC>
// or at the end of input (an interrupt included) it clears the screen and
// returns false, and the caller abandons the run.
bool selectCategories(Terminal& terminal, scenery::CategorySelection& selection,
                      bool deleteOperation);

}  // namespace keldrin
