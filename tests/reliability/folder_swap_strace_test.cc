// The scenery's folder swapped for a symbolic link to another folder while
// a real KELDRIN runs, the window held open by strace delaying one kind of
// system call: before the commit (the outputs' syncs) and in the middle of
// it (the links that name the outputs and keep the old files). Skipped
// where strace is missing or may not trace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/town.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace scenery::testing {
namespace {

namespace fs = std::filesystem;
using Contents = std::map<std::string, ByteVector>;

std::string straceProgram() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((folder + "/strace").c_str(), X_OK) == 0)
      return folder + "/strace";
  return {};
}

pid_t spawn(const std::vector<std::string>& words, const fs::path& directory) {
  std::vector<char*> argv;
  std::vector<std::string> copies = words;
  for (std::string& word : copies) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (directory / "out.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (directory / "err.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = -1;
  int result = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? pid : -1;
}

int waitFor(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double secondsNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The entry times (seconds since the epoch) of the traced calls in an
// strace log written with -ttt.
std::vector<double> entryTimes(const fs::path& log) {
  std::vector<double> times;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find("DELAYED") != std::string::npos || line.find('(') != std::string::npos)
      if (line.find("+++") == std::string::npos) times.push_back(std::stod(line));
  return times;
}

Contents contentsOf(const fs::path& folder) {
  Contents contents;
  for (const auto& entry : fs::directory_iterator(folder))
    contents[entry.path().filename()] = readFile(entry.path());
  return contents;
}

// pub and V alike: the town, its older backup and an older CUT file.
void prepare(const fs::path& root) {
  for (const std::string folder : {"pub", "V"}) {
    fs::create_directory(root / folder);
    writeFile(root / folder / "TOWN.SC1", town());
    writeFile(root / folder / "TOWN.BAK", town(2));
    writeFile(root / folder / "GROUP.CUT", cutFile());
  }
}

const std::vector<std::string> kCut = {KELDRIN_PATH, "--operation=cut", "--cut-file=pub/GROUP",
                                       "--map", "pub/TOWN"};

TEST(FolderSwapUnderStrace, TheRunNeverLeavesTheFolderItOpened) {
  const std::string strace = straceProgram();
  if (strace.empty()) GTEST_SKIP() << "no strace";
  {
    ScopedTempDir probe;
    if (waitFor(spawn({strace, "-o", "/dev/null", "/bin/true"}, probe.path())) != 0)
      GTEST_SKIP() << "strace may not trace here";
  }
  Contents done;
  {
    ScopedTempDir probe;
    prepare(probe.path());
    ASSERT_EQ(waitFor(spawn(kCut, probe.path())), 0);
    done = contentsOf(probe / "pub");
  }
  const struct {
    const char* name;
    const char* call;
    const char* delayMicroseconds;
    double swapAfter;  // seconds after the start
    bool made;         // the run ends with the edit made in the folder it opened
  } kCases[] = {
      // The first output's sync held 1.5 s: the swap comes before the
      // folders are checked, and the run fails with nothing changed.
      {"before the commit", "fsync", "1500000", 0.5, false},
      // Every link held 0.4 s: the swap comes after the commit's first
      // rename, and the run finishes in the folder it opened.
      {"in the commit", "linkat", "400000", 1.0, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    prepare(dir.path());
    const Contents old = contentsOf(dir / "pub");
    // The leak checker of a sanitized build cannot work under ptrace.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck = std::string("ASAN_OPTIONS=") +
                                    (sanitizer != nullptr ? std::string(sanitizer) + ":" : "") +
                                    "detect_leaks=0";
    std::vector<std::string> words = {strace,
                                      "-E",
                                      noLeakCheck,
                                      "-ttt",
                                      "-o",
                                      (dir / "trace.log").string(),
                                      "-e",
                                      std::string("trace=") + c.call,
                                      "-e",
                                      std::string("inject=") + c.call + ":delay_enter=" +
                                          c.delayMicroseconds + (c.made ? "" : ":when=1")};
    words.insert(words.end(), kCut.begin(), kCut.end());
    const double start = secondsNow();
    pid_t run = spawn(words, dir.path());
    ASSERT_GT(run, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(c.swapAfter));
    const double swapped = secondsNow();
    fs::rename(dir / "pub", dir / "pub.moved");
    fs::create_directory_symlink("V", dir / "pub");
    const int status = waitFor(run);

    // The swap fell where it was meant to: after the first held call
    // began, before the last one did.
    std::vector<double> calls = entryTimes(dir / "trace.log");
    ASSERT_FALSE(calls.empty());
    EXPECT_LT(calls.front(), swapped) << "the run started late: " << calls.front() - start;
    if (c.made) {
      EXPECT_GT(calls.back(), swapped);
    }

    EXPECT_EQ(contentsOf(dir / "V"), old);
    EXPECT_EQ(contentsOf(dir / "pub.moved"), c.made ? done : old);
    EXPECT_EQ(status, c.made ? 0 : 1) << readText(dir / "err.txt");
  }
}

}  // namespace
}  // namespace scenery::testing
