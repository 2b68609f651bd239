// The command line of a program, read the way GNU tools read theirs:
// options and operands in any order; "--" ends the options; a long option
// "--name", its value as "--name=VALUE" or in the next argument; a name
// may be shortened to any beginning that no other option's name shares
// ("--chec" for "--check"), as getopt_long reads them; short options "-x",
// several in one
// argument ("-hv"), a value right behind ("-xVALUE") or in the next
// argument. "-" alone is an operand.
//
// Nothing is printed here: the program says what the options mean and
// reports a usage error in its own name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

// One option a program knows.
struct Option {
  int id;                     // what the program calls it
  std::string_view longName;  // without "--"; empty when it has none
  char shortName = 0;         // 0 when it has none
  bool takesValue = false;
};

// One option as given.
struct GivenOption {
  int id;
  std::string value;  // empty for an option that takes none
};

struct CommandLine {
  // In the order given, up to the first usage error.
  std::vector<GivenOption> options;
  std::vector<std::string> operands;
  // The first usage error, such as "unknown option '--bogus'"; empty when
  // every argument was understood.
  std::string error;
};

// Reads the arguments (without the program name) against the options known.
CommandLine parseCommandLine(std::span<const Option> known,
                             const std::vector<std::string>& arguments);

// The two lines a usage error prints on standard error, each ended by a line
// feed: "PROGRAM: ERROR" and "Try 'PROGRAM --help' for more information.".
std::string usageErrorText(std::string_view program, std::string_view error);

}  // namespace command_line
