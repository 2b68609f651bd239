/*
 * Turns an argument list into options and operands in one pass from left to right. The loop in
 * read takes an argument through `next_` and passes an option to the reader of its form, long or
 * short, which may take the following argument as a value by advancing the same index. An error is
 * stored as text in the result and ends the loop; what was understood before it stays there.
 */
#include "command_line/options.h"

#include <cstddef>
#include <vector>

namespace command_line {
namespace {

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

class Reader {
 public:
  Reader(std::span<const Option> known, const std::vector<std::string>& arguments)
      : known_(known), arguments_(arguments) {}

  CommandLine read() {
    bool optionsEnded = false;
    for (next_ = 0; next_ < arguments_.size() && result_.error.empty();) {
      const std::string& argument = arguments_[next_++];
      // "-" and the empty string are sorted out here, so the branches below can rely on a second
      // character in argument[1].
      if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
        result_.operands.push_back(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else if (argument[1] == '-') {
        readLong(std::string_view(argument).substr(2));
      } else {
        readShorts(std::string_view(argument).substr(1));
      }
    }
    return result_;
  }

 private:
  // The option whose long name is `name`, or the one it begins when it
  // begins one only; nullptr with the error set when there is none, or
  // when it begins several (which the error names).
  const Option* findLong(std::string_view name) {
    std::vector<const Option*> begun;
    for (const Option& option : known_) {
      // An empty name, as in "--=x", would begin every long name, so it is made to match none.
      if (option.longName.empty() || name.empty()) continue;
      // An exact name wins at once even where it begins another: with "check" and "checksum"
      // known, "--check" is the first of them and "--chec" is ambiguous.
      if (option.longName == name) return &option;
      if (option.longName.starts_with(name)) begun.push_back(&option);
    }
    if (begun.size() == 1) return begun.front();
    if (begun.empty()) {
      result_.error = "unknown option '--" + std::string(name) + "'";
      return nullptr;
    }
    result_.error = "option '--" + std::string(name) + "' is ambiguous; possibilities:";
    for (const Option* option : begun)
      result_.error += " " + quoted("--" + std::string(option->longName));
    return nullptr;
  }

  void readLong(std::string_view text) {
    std::size_t equals = text.find('=');
    // Without a '=' this takes the whole text. The first '=' splits, so "--name=a=b" has the value
    // "a=b".
    const Option* option = findLong(text.substr(0, equals));
    if (option == nullptr) return;
    const std::string name = quoted("--" + std::string(option->longName));
    if (!option->takesValue) {
      if (equals != std::string_view::npos)
        result_.error = "option " + name + " doesn't allow an argument";
      else
        result_.options.push_back({option->id, {}});
      return;
    }
    if (equals != std::string_view::npos) {
      result_.options.push_back({option->id, std::string(text.substr(equals + 1))});
    } else if (next_ < arguments_.size()) {
      // The next argument is the value whatever it looks like, even "--" or another option; read
      // then goes on behind it.
      result_.options.push_back({option->id, arguments_[next_++]});
    } else {
      result_.error = "option " + name + " requires an argument";
    }
  }

  void readShorts(std::string_view letters) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const Option* option = findShort(letters[i]);
      if (option == nullptr) {
        result_.error = "unknown option " + quoted(std::string("-") + letters[i]);
        return;
      }
      if (!option->takesValue) {
        result_.options.push_back({option->id, {}});
        continue;
      }
      // With a plain v and an x that takes a value, "-vx5" gives v, then x with "5". A '=' behind
      // the letter would be part of the value.
      if (i + 1 < letters.size()) {
        result_.options.push_back({option->id, std::string(letters.substr(i + 1))});
      } else if (next_ < arguments_.size()) {
        result_.options.push_back({option->id, arguments_[next_++]});
      } else {
        result_.error = "option " + quoted(std::string("-") + letters[i]) + " requires an argument";
      }
      return;
    }
  }

  const Option* findShort(char letter) const {
    // 0 stands for no short name, so a zero byte among the letters must not match it.
    for (const Option& option : known_)
      if (option.shortName != 0 && option.shortName == letter) return &option;
    return nullptr;
  }

  std::span<const Option> known_;
  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  CommandLine result_;
};

}  // namespace

CommandLine parseCommandLine(std::span<const Option> known,
                             const std::vector<std::string>& arguments) {
  // The result holds its own copies of the strings, so it may outlive `arguments`.
  return Reader(known, arguments).read();
}

std::string usageErrorText(std::string_view program, std::string_view error) {
  std::string text(program);
  text += ": ";
  text += error;
  text += "\nTry '";
  text += program;
  text += " --help' for more information.\n";
  return text;
}

}  // namespace command_line
