// Text of the files (descriptions, and file names from the command line or
// a folder) as a terminal may be given it: nothing in it can move the
// cursor, change colours or start a new line.
#pragma once

#include <string>
#include <string_view>

namespace scenery {

// Appends `text` with every byte that is a control (C0 and DEL), that
// belongs to a C1 control (0x80 to 0x9F alone, or U+0080 to U+009F in
// UTF-8), or that is not part of a well-formed UTF-8 sequence written as
// \xNN; well-formed UTF-8 passes as it is.
void appendShownText(std::string& out, std::string_view text);

// The same, as a string of its own.
std::string shownText(std::string_view text);

}  // namespace scenery
