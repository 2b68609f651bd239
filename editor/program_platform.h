// What KELDRIN's main needs of the system it runs on: program_platform.cc
// on POSIX, windows/program_platform.cc on Windows. Everything else of the
// program is the same code on both.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/screens/console_device.h"

namespace keldrin::program {

// Before anything is opened: the standard streams made safe to use. False
// when they cannot be.
[[nodiscard]] bool prepareStandardStreams();

// The arguments after the program's name, in UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// Before a run: a write to an output nobody reads any more, or past a size
// limit, fails and is told instead of ending the program mid-pass.
void keepRunningWhenWritesFail();

// The console of an edit on the screen.
class ScreenConsole {
 public:
  virtual ~ScreenConsole() = default;
  virtual ConsoleDevice& device() = 0;
  // Standard output is no pipe or file holding the screen's bytes, so what
  // was done is told there.
  virtual bool accountOnStandardOutput() const = 0;
};
// Nothing, with `refusal` set, when the screen has nowhere to go.
std::unique_ptr<ScreenConsole> openScreenConsole(std::string& refusal);

// Ends the program after a run abandoned by the interrupt `signalNumber`,
// so that the caller learns of it: by the signal on POSIX (128 + n in a
// shell), with STATUS_CONTROL_C_EXIT on Windows.
[[noreturn]] void endByInterrupt(int signalNumber);
// The interrupt's name for a message.
std::string interruptName(int signalNumber);

}  // namespace keldrin::program
