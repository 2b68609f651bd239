#include "lister/options.h"

#include <optional>

namespace lister {
namespace {

struct OutputOption {
  std::string_view name;
  Output output;
};

constexpr OutputOption kOutputOptions[] = {
    {"--check", Output::Check},
    {"--json", Output::Json},
    {"--svg", Output::Svg},
};

std::optional<Output> outputOption(std::string_view argument) {
  for (const OutputOption& option : kOutputOptions)
    if (argument == option.name) return option.output;
  return std::nullopt;
}

std::string_view outputName(Output output) {
  for (const OutputOption& option : kOutputOptions)
    if (option.output == output) return option.name;
  return "";
}

// Notes one option; false with the usage error set when it is not one.
bool takeOption(CommandLine& line, std::string_view argument, std::optional<Output>& chosen) {
  if (argument == "--help" || argument == "-h") {
    line.help = true;
  } else if (argument == "--version") {
    line.version = true;
  } else if (std::optional<Output> output = outputOption(argument)) {
    if (chosen && *chosen != *output) {
      line.usageError = "options '" + std::string(outputName(*chosen)) + "' and '" +
                        std::string(argument) + "' cannot be combined";
      return false;
    }
    chosen = output;
  } else {
    line.usageError = "unknown option '" + std::string(argument) + "'";
    return false;
  }
  return true;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  std::optional<Output> chosen;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // A lone "-" names a file, as it does for most tools.
    bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (option && argument == "--") {
      optionsEnded = true;
    } else if (option) {
      if (!takeOption(line, argument, chosen)) return line;
    } else {
      line.files.push_back(argument);
    }
  }
  if (chosen) line.output = *chosen;
  // One picture on standard output holds one file.
  if (line.output == Output::Svg && line.files.size() > 1)
    line.usageError = "option '--svg' draws one file, not " + std::to_string(line.files.size());
  return line;
}

}  // namespace lister
