// The interrupt watch on Windows. No wait here: the console device waits
// for the console's input and the control event together
// (windows_console.cc), and a script is read as it comes.
#include "editor/screens/input_wait.h"

namespace keldrin {
namespace {

InterruptWatch& watched() {
  static InterruptWatch watch;
  return watch;
}

}  // namespace

void watchInterrupts(InterruptWatch watch) {
  watched() = watch;
}

bool interruptNoted() {
  return watched().requested != nullptr && watched().requested();
}

}  // namespace keldrin
