/*
 * Turns a failed field check into a std::out_of_range exception.
 */
#include "scenery/byte_order.h"

namespace scenery::detail {

void failField() {
  throw std::out_of_range("field outside its buffer");
}

}  // namespace scenery::detail
