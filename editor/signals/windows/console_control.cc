#include "editor/signals/console_control.h"

#include <windows.h>

#include <atomic>

namespace keldrin {
namespace {

// The first event noted. Written by the handler's thread, read by the
// program's.
std::atomic<ConsoleControl> noted{ConsoleControl::kNone};

// Made before the handler is installed and never closed: the handler may
// set it until the process ends.
HANDLE notedEvent = nullptr;

ConsoleControl controlOf(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
      return ConsoleControl::kInterrupt;
    case CTRL_BREAK_EVENT:
      return ConsoleControl::kBreak;
    default:
      return ConsoleControl::kClose;
  }
}

BOOL WINAPI noteConsoleControl(DWORD type) {
  ConsoleControl none = ConsoleControl::kNone;
  (void)noted.compare_exchange_strong(none, controlOf(type));
  (void)SetEvent(notedEvent);
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) return TRUE;
  // Closed, logged off or shut down: returning would end the process at
  // once, in the middle of the cleanup. The program ends it itself.
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

bool catchConsoleControls() {
  static const bool installed = [] {
    notedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return notedEvent != nullptr && SetConsoleCtrlHandler(noteConsoleControl, TRUE) != 0;
  }();
  return installed;
}

ConsoleControl consoleControlNoted() {
  return noted.load();
}

void* consoleControlEvent() {
  return notedEvent;
}

}  // namespace keldrin
