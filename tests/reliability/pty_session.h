// Runs a program on a pseudo-terminal, as a user would at a terminal: the
// program is a session leader whose controlling terminal is the slave side;
// the test types on the master side, reads the screen from it, and can
// stop reading, so that the program's screen output blocks.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace scenery::testing {

class PtySession {
 public:
  PtySession(const std::string& program, const std::filesystem::path& directory,
             const std::vector<std::string>& arguments);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // The terminal's mode as the program found it.
  const termios& initialMode() const { return initialMode_; }
  // The terminal's mode now, read on the slave side.
  termios currentMode() const;

  void type(const std::string& keys);
  // Reads the screen until `text` has appeared after what earlier waits
  // saw; false when the program ended or the time ran out first.
  bool waitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Waits until the program sleeps in the kernel (blocked in a read or a
  // write) for a moment; false when it did not.
  bool waitUntilBlocked(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void signal(int signalNumber);
  // Reads the screen until the program ends; its exit status, or -1 when it
  // did not exit normally or in time.
  int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  const std::string& screen() const { return screen_; }

 private:
  // Reads what arrives within `timeoutMs`: the number of bytes, 0 when
  // nothing came. The slave side we hold keeps the master from reporting
  // the end, so the screen can still be read after the program ended.
  long readSome(int timeoutMs);
  void drain();
  // Reaps the program once it has ended, then takes the rest of its screen.
  bool childExited();

  int master_ = -1;
  int slave_ = -1;  // held open, so that the mode can be read at the end
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  termios initialMode_{};
  std::string screen_;
  std::size_t seen_ = 0;
};

}  // namespace scenery::testing
