// The examples of the README and the manual pages, run: each README
// session ("$ command" lines and what they print) is run with the built
// programs on the PATH and its output compared with what the page shows;
// each manual page example is run and must succeed. A page that no longer
// says what the programs do fails here.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace scenery::testing {
namespace {

std::string shellQuoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

struct ShellRun {
  int status = -1;
  std::string output;  // standard output and standard error, as they came
};

// Runs `script` with bash in `directory`, the built programs first on the
// PATH.
ShellRun runShell(const std::filesystem::path& directory, const std::string& script) {
  std::string path = std::filesystem::path(SCNLIST_PATH).parent_path().string() + ":" +
                     std::filesystem::path(KELDRIN_PATH).parent_path().string();
  std::string command = "cd " + shellQuoted(directory.string()) + " && PATH=" + shellQuoted(path) +
                        ":\"$PATH\" bash -c " + shellQuoted(script) + " 2>&1";
  ShellRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) run.output.append(block, got);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One session of the README: its commands, each with its continuation
// lines, and the lines it shows after them.
struct Session {
  int line = 0;  // where it starts in the README, from 1
  std::vector<std::string> commands;
  std::string shown;
};

// The indented blocks of the README that start with "$ ".
std::vector<Session> readmeSessions(const std::string& text) {
  std::vector<Session> sessions;
  std::vector<std::string> lines = linesOf(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("    $ ", 0) != 0 || (i > 0 && !lines[i - 1].empty())) continue;
    Session session;
    session.line = static_cast<int>(i + 1);
    std::vector<std::string> block;
    for (; i < lines.size() && (lines[i].empty() || lines[i].rfind("    ", 0) == 0); ++i)
      block.push_back(lines[i].empty() ? "" : lines[i].substr(4));
    while (!block.empty() && block.back().empty()) block.pop_back();
    for (const std::string& line : block) {
      if (line.rfind("$ ", 0) == 0)
        session.commands.push_back(line.substr(2));
      else if (line.rfind("> ", 0) == 0 && session.shown.empty() && !session.commands.empty())
        session.commands.back() += "\n" + line.substr(2);
      else
        session.shown += line + "\n";
    }
    sessions.push_back(session);
  }
  return sessions;
}

// Commands of the README that set up the build or the system, not run here.
bool setsUpTheBuild(const std::string& command) {
  for (const char* start : {"cmake ", "export PATH", "apt", "sudo "})
    if (command.rfind(start, 0) == 0) return true;
  return false;
}

// The README's sessions in order, in a folder laid out as the checkout:
// examples/DEMO.SC1 and build/. A session starts where the last one that
// ended with a bare "cd" left off, as in the reader's shell.
TEST(DocExamples, ReadmeSessionsPrintWhatTheyShow) {
  ScopedTempDir root;
  std::filesystem::create_directories(root / "examples");
  std::filesystem::create_directories(root / "build");
  std::filesystem::copy_file(DEMO_SCENERY_PATH, root / "examples" / "DEMO.SC1");
  // What tools/demo.sh leaves in build/demo: the demo after its Move.
  std::filesystem::create_directories(root / "build" / "demo");
  std::filesystem::copy_file(DEMO_SCENERY_PATH, root / "build" / "demo" / "DEMO.SC1");
  ASSERT_EQ(
      runShell(root / "build" / "demo", "printf 'MY\\r' | KELDRIN DEMO >/dev/null 2>&1").status, 0);
  bool haveJq = std::system("command -v jq >/dev/null 2>&1") == 0;
  bool haveRsvg = std::system("command -v rsvg-convert >/dev/null 2>&1") == 0;
  std::filesystem::path here = root.path();
  std::vector<Session> sessions = readmeSessions(readText(README_PATH));
  ASSERT_GT(sessions.size(), 10u);
  for (const Session& session : sessions) {
    SCOPED_TRACE("README line " + std::to_string(session.line));
    std::string script;
    bool compared = true;
    bool staysThere = false;
    for (const std::string& command : session.commands) {
      if (setsUpTheBuild(command)) continue;
      if ((!haveJq && command.find("| jq") != std::string::npos) ||
          (!haveRsvg && command.rfind("rsvg-convert", 0) == 0))
        compared = false;
      if (command == "KELDRIN TOWN") {
        // The tour's screen run: the keys it describes, M, Y and <ENTER>.
        script += "printf 'MY\\r' | KELDRIN TOWN >/dev/null 2>&1\n";
        compared = false;
        continue;
      }
      staysThere = staysThere || std::regex_search(command, std::regex("(^|&& )cd [^&;|]+$"));
      script += command + "\n";
    }
    if (script.empty()) continue;
    if (!compared && session.shown.empty()) compared = true;
    std::string run = script + (staysThere ? "pwd >" + shellQuoted((root / ".cwd").string()) : "");
    ShellRun outcome = runShell(here, compared ? run : run + ">/dev/null");
    if (compared) {
      EXPECT_EQ(outcome.output, session.shown) << script;
    }
    if (staysThere) here = linesOf(readText(root / ".cwd")).front();
  }
}

// The examples of a manual page's EXAMPLES section, each as the shell
// reads it: the page's escapes undone.
std::vector<std::string> manualExamples(const std::string& page) {
  std::vector<std::string> examples;
  std::string section = page.substr(page.find("\n.SH EXAMPLES"));
  section = section.substr(0, section.find("\n.SH ", 1));
  for (std::size_t at = 0; (at = section.find("\n.EX\n", at)) != std::string::npos;) {
    std::size_t end = section.find("\n.EE", at);
    std::string text = section.substr(at + 5, end - at - 5) + "\n";
    for (auto [from, to] : {std::pair<std::string, std::string>{"\\-", "-"},
                            {"\\(aq", "'"},
                            {"\\&", ""},
                            {"\\e", "\\"}})
      for (std::size_t i = 0; (i = text.find(from, i)) != std::string::npos; i += to.size())
        text.replace(i, from.size(), to);
    examples.push_back(text);
    at = end;
  }
  return examples;
}

// Every manual page example that can run here (not the screen, the pager
// or the installed files) succeeds on copies of the demo scenery, each in
// a folder of its own; a list of single edits, one per operation, runs
// each edit on fresh copies.
TEST(DocExamples, ManualPageExamplesRun) {
  for (const char* page : {KELDRIN_PAGE_PATH, SCNLIST_PAGE_PATH}) {
    SCOPED_TRACE(page);
    std::vector<std::string> examples = manualExamples(readText(page));
    ASSERT_FALSE(examples.empty());
    for (const std::string& example : examples) {
      if (example.find("/usr/share") != std::string::npos ||
          example.find("| less") != std::string::npos ||
          std::regex_search(example, std::regex("^(KELDRIN|SCNLIST) [A-Z]+\n$")))
        continue;
      bool oneEditALine =
          std::regex_search(example, std::regex("^(KELDRIN --operation=[^\n]*\n)+$"));
      std::vector<std::string> scripts = oneEditALine ? linesOf(example) : std::vector{example};
      for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        ScopedTempDir dir;
        for (const char* name : {"TOWN.SC1", "VILLAGE.SC1"})
          std::filesystem::copy_file(DEMO_SCENERY_PATH, dir / name);
        ASSERT_EQ(runShell(dir.path(),
                           "KELDRIN --operation=copy --keep-markers --cut-file=GROUP "
                           "VILLAGE >/dev/null && cp VILLAGE.BAK VILLAGE.SC1")
                      .status,
                  0);
        ShellRun outcome = runShell(dir.path(), script + ">/dev/null");
        EXPECT_EQ(outcome.status, 0) << outcome.output;
      }
    }
  }
}

// Rendered 80 columns wide, no line of a manual page is longer.
TEST(DocExamples, ManualPagesFitEightyColumns) {
  if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
  ScopedTempDir dir;
  for (const char* page : {KELDRIN_PAGE_PATH, SCNLIST_PAGE_PATH}) {
    SCOPED_TRACE(page);
    ShellRun shown = runShell(dir.path(), "LC_ALL=C MANWIDTH=80 MANPAGER=cat man -l " +
                                              shellQuoted(page) + " 2>/dev/null");
    for (const std::string& line : linesOf(shown.output)) EXPECT_LE(line.size(), 80u) << line;
  }
}

}  // namespace
}  // namespace scenery::testing
