// What the lister's outputs promise of a file, checked against the file's
// bytes and against each other: the fuzz target of the lister runs these
// after every input. Built without the fuzzer's coverage instrumentation,
// so the fuzzer's time and coverage go to the lister, not to the checks.
#pragma once

#include <string>
#include <string_view>

#include "lister/inspected_scenery.h"
#include "scenery/byte_order.h"

namespace fuzz {

struct ListerOutputs {
  std::string_view listing;  // with control bytes of the description escaped
  std::string_view json;
  int jsonStatus = 0;
  std::string_view svg;
  int svgStatus = 0;
  int checkStatus = 0;
};

// An empty string when every promise holds, else the first one broken.
std::string listerFault(scenery::Bytes file, const lister::InspectedScenery& scenery,
                        const ListerOutputs& outputs);

}  // namespace fuzz
