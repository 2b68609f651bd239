// Runs a program on a pseudo-terminal of 80 columns and 25 rows, as a shell
// runs it on a user's terminal: the terminal is its standard input, output
// and error and its controlling terminal, in the mode a new terminal starts
// in, and the program is the foreground job of the terminal's session, so
// that Ctrl-Z stops it. A small stand-in for the shell, the session's
// leader, starts it and reports how it ended.
//
// The test types on the master side; it reads what the program sent only
// inside its waits, so that by not waiting it can make the program's screen
// output block. Everything read goes to an emulated screen, and the mode of
// the terminal can be read at any time. Every wait polls with a deadline;
// nothing relies on a fixed delay. A program still running when the session
// ends is killed.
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

#include "tests/support/screen_emulator.h"

namespace scenery::testing {

class PtySession {
 public:
  // How long any one wait lasts before it gives up.
  static constexpr std::chrono::milliseconds kPatience{10000};

  // Opens the terminal only; start() runs the program.
  PtySession();
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // False when the system offers no pseudo-terminal.
  bool available() const { return slave_ >= 0; }

  // Before start(): the program's standard output goes to `file` instead of
  // the terminal.
  void sendStandardOutputTo(const std::filesystem::path& file) { outputFile_ = file; }
  // Before start(): the terminal is not the session's controlling terminal,
  // so the program has none (and no job control).
  void withoutControllingTerminal() { controlling_ = false; }

  // Starts `program` with `arguments` in `workingDirectory`.
  ::testing::AssertionResult start(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const std::filesystem::path& workingDirectory);

  // The terminal's mode now, and as the terminal was opened.
  termios mode() const;
  const termios& initialMode() const { return initialMode_; }

  // Sends the bytes as if typed.
  void type(std::string_view keys);
  // Waits until the program reads keys one at a time, then types the keys.
  ::testing::AssertionResult typeKeys(std::string_view keys);
  // Sends the signal to the program.
  void signal(int signalNumber);
  // Stops and restarts the terminal's output, as Ctrl-S and Ctrl-Q would:
  // while it is stopped, the program's writes to the terminal wait.
  void stopOutput();
  void resumeOutput();
  // Gives the terminal a new size, which the program learns by SIGWINCH.
  void resize(int rows, int columns);
  // Writes on the terminal as another program would, over what the
  // program drew.
  void writeFromElsewhere(std::string_view text);

  // Waits until `text` arrives in what the program sends, after what
  // earlier calls found.
  ::testing::AssertionResult waitForOutput(std::string_view text);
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
  // Waits until the program sleeps in the kernel (blocked in a read or a
  // write) for a moment. Nothing is read meanwhile, so that a write to the
  // screen can block: readAvailable() then takes what it sent.
  ::testing::AssertionResult waitUntilBlocked();
  void readAvailable();
  // Waits until the program waits in a write.
  ::testing::AssertionResult waitUntilBlockedWriting();
  // Waits until the program is stopped by job control.
  ::testing::AssertionResult waitUntilStopped();
  // Waits for the program to end; its status as a shell gives it (128 + n
  // when signal n ended it), or nothing when it did not end in time.
  std::optional<int> waitForExit();
  // The same, reading nothing of the program's output while it waits, as
  // a terminal that shows nothing; then what it sent is read.
  std::optional<int> waitForExitUnread();

  // Feeds the emulated screen as if the terminal had shown the text before
  // the program started, each "\n" as the terminal sends it, CR LF.
  void showBeforeStart(std::string_view text);
  const ScreenEmulator& screen() const { return screen_; }
  // Every byte the program sent so far.
  const std::string& output() const { return output_; }
  // The screen and the cursor, for failure messages.
  std::string describe() const;

 private:
  // Reads the output meanwhile unless `readMeanwhile` is false.
  ::testing::AssertionResult waitUntil(const std::string& what, const std::function<bool()>& ready,
                                       bool readMeanwhile = true);
  // The state letter of the program in /proc: R, S, T...
  char programState() const;
  // The number of the system call the program is in, or -1.
  long programSystemCall() const;
  // Reads what the program sent, waiting at most `wait` for the first
  // byte; false when nothing came.
  bool readOutput(std::chrono::milliseconds wait);
  // Takes the program's status once the stand-in shell has reported it.
  bool collectStatus();

  int master_ = -1;
  int slave_ = -1;  // kept open, so that the mode can be read at any time
  std::string slaveName_;
  termios initialMode_{};
  pid_t shell_ = -1;    // the stand-in shell
  pid_t program_ = -1;  // the program, its only child
  int report_ = -1;     // the shell's report: the program's pid, then its status
  std::optional<int> status_;
  ScreenEmulator screen_;
  std::string output_;
  std::size_t seen_ = 0;
  std::filesystem::path outputFile_;
  bool controlling_ = true;
};

// The state letter of a process in /proc: R running, S sleeping, T stopped.
char processState(pid_t pid);

// Whether two modes agree in every flag and control character.
::testing::AssertionResult sameMode(const termios& expected, const termios& actual);

}  // namespace scenery::testing
