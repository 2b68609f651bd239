// What the standard streams need from the platform: the same bytes on
// every system, and standard input read whole opened again as a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace lister {

// Standard input, output and error carry bytes as they are: no line-end
// translation (on Windows, where the C runtime has a text mode), and text
// on a Windows console taken as UTF-8 while the program runs.
void useBinaryStandardStreams();

// The program's arguments, its name first, in UTF-8: argv on POSIX, the
// system's UTF-16 command line on Windows.
std::vector<std::string> programArguments(int argc, char** argv);

// A stream reading `bytes` from their start; nothing, with errno set, when
// it cannot be opened. `bytes` must outlive the stream where the platform
// reads them in place.
std::FILE* openBytesAsFile(std::vector<std::uint8_t>& bytes);

}  // namespace lister
