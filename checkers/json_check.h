// A checker of JSON text (RFC 8259): one value, objects, arrays, strings
// with their escapes, numbers, true, false and null, and nothing after the
// value but white space. Used by the lister's fuzz target on every document
// --json writes; it throws nothing.
#pragma once

#include <string>
#include <string_view>

namespace checkers {

// An empty string when `text` is one JSON value with nothing after it but
// white space, else what is wrong and at which byte.
std::string jsonError(std::string_view text);

}  // namespace checkers
