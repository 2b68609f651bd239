// Runs the KELDRIN program as a child process: in a given working
// directory, with its keys written to a pipe on its standard input, its
// standard output (the screen, escape sequences and all) and standard
// error collected, and optionally a limit on the size of the files it
// writes. No shell is involved.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scenery::testing {

struct ChildRun {
  std::filesystem::path directory;
  std::vector<std::string> arguments;  // after the program name
  std::string keys;
  // RLIMIT_FSIZE in the child, with SIGXFSZ ignored: a write past this
  // many bytes of a file fails with EFBIG.
  std::optional<rlim_t> fileSizeLimit;
  // SIGXFSZ left to its default action in the child instead, as under a
  // shell's "ulimit -f".
  bool fileSizeSignal = false;
  // Standard output is a pipe whose reading end is closed at once, like a
  // listing piped into a program that has ended.
  bool screenClosed = false;
  // Standard output is a full device (/dev/full): every write fails.
  bool screenFull = false;
  // Standard output is not open at all, as after ">&-" in a shell.
  bool screenShut = false;
};

struct ChildOutcome {
  int exitStatus = -1;  // -1 when the child did not exit normally
  int signal = 0;       // the signal that ended it, if one did
  bool timedOut = false;
  std::string screen;  // its standard output
  std::string errors;  // its standard error
};

// Runs `program` as described and waits for it, at most 30 seconds.
ChildOutcome runChild(const std::string& program, const ChildRun& run);

}  // namespace scenery::testing
