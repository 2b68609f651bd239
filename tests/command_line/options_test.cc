/*
 * Checks how arguments are sorted into options, their values and operands, and the text shown for
 * a usage error. The parsing tests run their cases through one small option table and flatten the
 * result into a short string, so that a single comparison covers which options were read, their
 * order and their values. Good input must leave the error empty. Bad input must give the exact
 * message and keep what was read before it.
 */
#include "command_line/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace command_line {
namespace {

// The expected strings below hold these values as digits, 0 for kHelp to 4 for kMoveCentre, so a
// new order here changes them all.
enum Id { kHelp, kVersion, kCutFile, kMap, kMoveCentre };

// The names are chosen for the shortening cases: "--h" fits one name, while "--m" fits both map
// and move-centre and needs one more letter. Only cut-file takes a value.
constexpr Option kKnown[] = {
    {kHelp, "help", 'h'}, {kVersion, "version"},        {kCutFile, "cut-file", 'c', true},
    {kMap, "map"},        {kMoveCentre, "move-centre"},
};

using Arguments = std::vector<std::string>;

// The options as read, written "id" or "id=value", then the operands.
std::string shown(const CommandLine& line) {
  std::string text;
  for (const GivenOption& option : line.options) {
    text += std::to_string(option.id);
    // An empty value prints like none, so "--cut-file=" reads as "2 ".
    if (!option.value.empty()) text += "=" + option.value;
    text += " ";
  }
  for (const std::string& operand : line.operands) text += "[" + operand + "] ";
  return text;
}

TEST(CommandLine, ReadsOptionsAndOperandsInAnyOrder) {
  // An option that needs a value takes the next argument whatever it looks like: "--cut-file",
  // "--map" gives "2=--map " and no 3.
  static const struct {
    const char* name;
    Arguments arguments;
    const char* read;
  } kCases[] = {
      {"nothing", {}, ""},
      {"one operand", {"TOWN"}, "[TOWN] "},
      {"options around operands", {"--map", "TOWN", "-h"}, "3 0 [TOWN] "},
      {"double dash ends the options", {"--", "-odd", "--map"}, "[-odd] [--map] "},
      {"a lone dash is an operand", {"-"}, "[-] "},
      {"value after =", {"--cut-file=GROUP"}, "2=GROUP "},
      {"value in the next argument", {"--cut-file", "GROUP", "TOWN"}, "2=GROUP [TOWN] "},
      {"value that looks like an option", {"--cut-file", "--map"}, "2=--map "},
      {"empty value after =", {"--cut-file=", "TOWN"}, "2 [TOWN] "},
      {"names in full", {"--version", "--move-centre", "--map"}, "1 4 3 "},
      {"short options together", {"-hc", "GROUP"}, "0 2=GROUP "},
      {"short value right behind", {"-cGROUP"}, "2=GROUP "},
      {"names shortened", {"--vers", "--mo", "--ma", "--h"}, "1 4 3 0 "},
      {"shortened name with a value", {"--cut=GROUP", "--cut", "TOWN"}, "2=GROUP 2=TOWN "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CommandLine line = parseCommandLine(kKnown, c.arguments);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(shown(line), c.read);
  }
}

TEST(CommandLine, StopsAtTheFirstUsageError) {
  static const struct {
    const char* name;
    Arguments arguments;
    const char* error;
    const char* readBefore;
  } kCases[] = {
      {"unknown long option", {"-h", "--bogus", "--map"}, "unknown option '--bogus'", "0 "},
      {"unknown long option with a value", {"--bogus=1"}, "unknown option '--bogus'", ""},
      {"unknown short option", {"-x"}, "unknown option '-x'", ""},
      {"unknown letter among short options", {"-hx"}, "unknown option '-x'", "0 "},
      {"name beginning two options",
       {"--h", "--m"},
       "option '--m' is ambiguous; possibilities: '--map' '--move-centre'",
       "0 "},
      {"longer than the name", {"--maps"}, "unknown option '--maps'", ""},
      {"value where none is taken",
       {"--version=2"},
       "option '--version' doesn't allow an argument",
       ""},
      {"missing long value", {"--cut-file"}, "option '--cut-file' requires an argument", ""},
      {"missing short value", {"-c"}, "option '-c' requires an argument", ""},
      {"nameless long option", {"--=x"}, "unknown option '--'", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CommandLine line = parseCommandLine(kKnown, c.arguments);
    EXPECT_EQ(line.error, c.error);
    // Nothing after the error is read: "-h", "--bogus", "--map" leaves "0 ", without the 3 of
    // --map.
    EXPECT_EQ(shown(line), c.readBefore);
  }
}

TEST(CommandLine, UsageErrorNamesTheProgramAndItsHelp) {
  EXPECT_EQ(usageErrorText("KELDRIN", "unknown option '-x'"),
            "KELDRIN: unknown option '-x'\n"
            "Try 'KELDRIN --help' for more information.\n");
}

}  // namespace
}  // namespace command_line
