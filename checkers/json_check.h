// Whether a text is one JSON document as SCNLIST promises to write it:
// the strict reader of json_value.h, for tests that need only its verdict.
// It throws nothing.
#pragma once

#include <string>
#include <string_view>

namespace checkers {

// An empty string when `text` is one JSON value with nothing after it but
// white space, else what is wrong and at which byte.
std::string jsonError(std::string_view text);

}  // namespace checkers
