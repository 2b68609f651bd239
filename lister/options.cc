/*
 * Turns the arguments into a CommandLine in two stages. The shared reader first splits them into
 * options and operands; a loop then records flags, group points and the chosen output, and checks
 * on the combination follow. Errors are returned as text in usageError, which the caller must test
 * before using the other fields.
 */
#include "lister/options.h"

#include <optional>

#include "command_line/options.h"

namespace lister {
namespace {

// The values double as indexes into kOptions, so both lists must keep the same order: kFrom is 7,
// and entry 7 is "from". A new option has to go at the same place in both.
enum OptionId {
  kHelp,
  kVersion,
  kCheck,
  kJson,
  kSvg,
  kDiff,
  kRectangle,
  kFrom,
  kTo,
  kKeyPoint,
};

constexpr command_line::Option kOptions[] = {
    {kHelp, "help", 'h'},
    {kVersion, "version"},
    {kCheck, "check"},
    {kJson, "json"},
    {kSvg, "svg"},
    {kDiff, "diff"},
    {kRectangle, "rectangle", 0, true},
    {kFrom, "from", 0, true},
    {kTo, "to", 0, true},
    {kKeyPoint, "key-point", 0, true},
};

// The point an option gives, if it gives one.
std::optional<scenery::GivenOption> givenOptionOf(int id) {
  switch (id) {
    case kRectangle:
      return scenery::GivenOption::Rectangle;
    case kFrom:
      return scenery::GivenOption::From;
    case kTo:
      return scenery::GivenOption::To;
    case kKeyPoint:
      return scenery::GivenOption::KeyPoint;
    default:
      return std::nullopt;
  }
}

// Notes a point of the group given as numbers; false with the usage
// error set when the value is not one.
bool takeGivenPoint(CommandLine& line, const command_line::GivenOption& option) {
  std::optional<scenery::GivenOption> point = givenOptionOf(option.id);
  // An option that gives no point counts as success, so the caller goes on to look at it as an
  // output option.
  if (!point) return true;
  // Created once, so that later point options add to the same group instead of replacing it.
  if (!line.given) line.given.emplace();
  if (scenery::setGivenPoint(*line.given, *point, option.value)) return true;
  if (line.usageError.empty())
    line.usageError = "invalid argument '" + option.value + "' for '--" +
                      std::string(kOptions[option.id].longName) + "' (" +
                      scenery::givenPointForm(*point) + ")";
  return false;
}

// The output an option chooses, if it chooses one.
std::optional<Output> outputOf(int id) {
  switch (id) {
    case kCheck:
      return Output::Check;
    case kJson:
      return Output::Json;
    case kSvg:
      return Output::Svg;
    default:
      return std::nullopt;
  }
}

// outputOf does not yield Listing, so the empty name does not reach a message.
std::string outputName(Output output) {
  switch (output) {
    case Output::Check:
      return "--check";
    case Output::Json:
      return "--json";
    case Output::Svg:
      return "--svg";
    case Output::Listing:
      break;
  }
  return "";
}

// --diff compares two files, in words, as JSON or as a map.
void checkDiff(CommandLine& line) {
  // Help and version lift the demand for two files, so "--diff --help" works. With one file the
  // message ends in "not 1". Standard input can be read only once, hence the refusal of "-" twice.
  if (line.output == Output::Check)
    line.usageError = "options '--diff' and '--check' cannot be combined";
  else if (line.files.size() != 2 && !line.help && !line.version)
    line.usageError =
        "option '--diff' compares two files, not " + std::to_string(line.files.size());
  else if (line.files.size() == 2 && line.files[0] == "-" && line.files[1] == "-")
    line.usageError = "option '--diff' reads standard input for one file, not both";
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  // Skips the program name, so argc must be at least 1.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  command_line::CommandLine given = command_line::parseCommandLine(kOptions, arguments);
  CommandLine line;
  line.usageError = given.error;
  line.files = std::move(given.operands);
  // Kept apart from line.output, whose default of Listing could not tell whether an output option
  // was seen.
  std::optional<Output> chosen;
  for (const command_line::GivenOption& option : given.options) {
    line.help = line.help || option.id == kHelp;
    line.version = line.version || option.id == kVersion;
    line.diff = line.diff || option.id == kDiff;
    if (!takeGivenPoint(line, option)) continue;
    std::optional<Output> output = outputOf(option.id);
    if (!output) continue;
    // Repeating the same option is accepted; "--json --svg" is an error. Only the first error
    // found is kept.
    if (chosen && *chosen != *output && line.usageError.empty()) {
      line.usageError = "options '" + outputName(*chosen) + "' and '" + outputName(*output) +
                        "' cannot be combined";
    }
    chosen = output;
  }
  // The checks below set usageError without looking at it, so an earlier error must leave here.
  if (!line.usageError.empty()) return line;
  if (chosen) line.output = *chosen;
  // The plain listing and the comparison show no group.
  if (line.given && (line.output == Output::Listing || line.diff)) {
    line.usageError = line.diff ? "options '--rectangle', '--from', '--to' and '--key-point' "
                                  "cannot be combined with '--diff'"
                                : "options '--rectangle', '--from', '--to' and '--key-point' need "
                                  "'--check', '--json' or '--svg'";
    return line;
  }
  if (line.diff) {
    checkDiff(line);
    // Returns before the one-file rule for --svg, because a comparison drawn as a map takes two
    // files.
    return line;
  }
  // One picture on standard output holds one file.
  if (line.output == Output::Svg && line.files.size() > 1)
    line.usageError = "option '--svg' draws one file, not " + std::to_string(line.files.size());
  return line;
}

}  // namespace lister
