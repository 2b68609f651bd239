// A checker of XML 1.0 well-formedness, enough for the pictures SCNLIST
// draws: the declaration, comments, elements with attributes, character
// data and references. Used by the tests and the lister's fuzz target, so
// it allocates nothing per byte and throws nothing.
#pragma once

#include <string>
#include <string_view>

namespace checkers {

// An empty string when `text` is well-formed XML, else the first fault and
// at which byte.
std::string xmlWellFormednessError(std::string_view text);

}  // namespace checkers
