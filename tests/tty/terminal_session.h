// Runs a program on a pseudo-terminal of 80 columns and 25 rows, as it runs
// on a user's terminal: the terminal is its standard input, output and
// error and its controlling terminal, in the mode a new terminal starts in.
// The test types keys into it, watches an emulated screen of everything the
// program shows, and reads the terminal's mode as the program left it.
//
// Every wait polls with a deadline; nothing relies on a fixed delay. A
// program still running when the session ends is killed.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/tty/screen_emulator.h"

namespace keldrin::testing {

class TerminalSession {
 public:
  // How long any one wait lasts before it gives up.
  static constexpr std::chrono::milliseconds kPatience{10000};

  // Opens the terminal only; start() runs the program.
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // False when the system offers no pseudo-terminal.
  bool available() const { return slave_ >= 0; }

  // Starts `program` with `arguments` in `workingDirectory`.
  ::testing::AssertionResult start(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const std::filesystem::path& workingDirectory);

  // The terminal's mode now, and as the terminal was opened.
  termios mode() const;
  const termios& initialMode() const { return initialMode_; }

  // Sends the bytes as if typed.
  void type(std::string_view keys);
  // Waits until the program reads keys one at a time (lineMode false) or
  // reads a typed line (lineMode true), then types the keys.
  ::testing::AssertionResult typeKeys(std::string_view keys);
  ::testing::AssertionResult typeLine(std::string_view text);

  // Waits until the screen shows `text` from (row, column).
  ::testing::AssertionResult waitForText(int row, int column, std::string_view text);
  // Waits until the screen satisfies `ready`; `what` names it in a failure.
  ::testing::AssertionResult waitFor(const std::string& what,
                                     const std::function<bool(const ScreenEmulator&)>& ready);
  // Waits until the cursor stands at (row, column).
  ::testing::AssertionResult waitForCursor(int row, int column);
  // Waits until the screen shows exactly `text` (as ScreenEmulator::text()
  // gives it) with the cursor at (row, column).
  ::testing::AssertionResult waitForScreen(std::string_view text, int row, int column);
  // Waits for the program to end; its exit status, or nothing when it was
  // killed by a signal or did not end in time.
  std::optional<int> waitForExit();

  const ScreenEmulator& screen() const { return screen_; }
  // The screen and the cursor, for failure messages.
  std::string describe() const;

 private:
  ::testing::AssertionResult waitUntil(const std::string& what, const std::function<bool()>& ready);
  ::testing::AssertionResult waitForLineMode(bool lineMode);
  // Reads what the program sent, waiting at most `wait` for the first byte.
  void readOutput(std::chrono::milliseconds wait);

  int master_ = -1;
  int slave_ = -1;  // kept open, so that the mode can be read at any time
  std::string slaveName_;
  termios initialMode_{};
  pid_t child_ = -1;
  ScreenEmulator screen_;
};

// Whether two modes agree in every flag and control character.
::testing::AssertionResult sameMode(const termios& expected, const termios& actual);

}  // namespace keldrin::testing
