// The console under the editor's screen: what a platform must offer for the
// screen model (real_terminal.h) to run on it. The screen model sends only
// ECMA-48 bytes and decodes the keys itself; the device moves the bytes, puts
// the keyboard into single-key mode and back, waits for a key, measures the
// window and tells of suspensions and new window sizes.
//
// posix_console.h is the implementation on termios, poll and signals.
#pragma once

#include <optional>
#include <string_view>

#include "editor/screens/scripted_input.h"

namespace keldrin {

// What happened to the console besides keys.
enum class ConsoleEvent { kSuspend, kContinued, kResized };

struct WindowSize {
  int rows;
  int columns;
};

class ConsoleDevice {
 public:
  // How a wait for a key ended.
  enum class KeyWait { kKey, kTimedOut, kInterrupted, kEvent, kEnded };
  // What writeScreen and writeError return besides 0 and the system's error
  // number: an interrupt made the write give up, its bytes perhaps partly
  // sent.
  static constexpr int kGivenUp = -1;

  virtual ~ConsoleDevice() = default;

  // Keys come from a terminal, typed; otherwise from a script, scriptBytes().
  virtual bool keyboardIsTerminal() const = 0;
  // The screen is that terminal too, so the editor works full screen.
  virtual bool screenIsTerminal() const = 0;
  // The error output shows on that screen as well.
  virtual bool errorsOnScreen() const = 0;

  // Keys one at a time, without echo, the interrupt keys still working. The
  // first call keeps the mode found, which leaveRawMode() gives back; the
  // device gives it back at exit too, should the program end in raw mode.
  virtual void enterRawMode() = 0;
  virtual void leaveRawMode() = 0;
  // Starts and stops noting the events for takeEvent().
  virtual void watchEvents() = 0;
  virtual void stopWatchingEvents() = 0;

  // Waits at most timeoutMs (for ever when negative) for a key's byte, which
  // takeKey() then gives; an interrupt and a noted event end the wait early.
  virtual KeyWait waitForKey(int timeoutMs) = 0;
  virtual unsigned char takeKey() = 0;
  // Forgets everything typed so far.
  virtual void discardTyped() = 0;
  // The script's bytes when the keyboard is no terminal.
  virtual ByteSource& scriptBytes() = 0;

  // The window's size; nullopt when the console cannot tell.
  virtual std::optional<WindowSize> windowSize() = 0;
  // True once if the event was noted since it was last taken.
  virtual bool takeEvent(ConsoleEvent event) = 0;
  // Stops the program as the user asked; returns once it is continued.
  virtual void stopUntilContinued() = 0;

  // Sends all of the bytes; 0, kGivenUp, or the system's error number.
  virtual int writeScreen(std::string_view bytes) = 0;
  virtual int writeError(std::string_view bytes) = 0;
};

}  // namespace keldrin
