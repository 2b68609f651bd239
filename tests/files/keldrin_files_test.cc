// The editor's files as a user meets them: KELDRIN run as a program on
// files with links, FIFOs, modes and owners, two runs at once, and killed
// at each step of its commit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/files/held_run.h"
#include "tests/reliability/town.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

namespace files {
namespace {

namespace fs = std::filesystem;
using scenery::testing::ByteVector;
using scenery::testing::ChildOutcome;
using scenery::testing::ChildRun;
using scenery::testing::cutFile;
using scenery::testing::keysFor;
using scenery::testing::operation;
using scenery::testing::readFile;
using scenery::testing::runChild;
using scenery::testing::ScopedTempDir;
using scenery::testing::ScopedUmask;
using scenery::testing::town;
using scenery::testing::writeFile;
using testing::HeldRun;

const ByteVector kVictim = {'v', 'i', 'c', 't', 'i', 'm'};

ChildOutcome keldrin(const fs::path& directory, std::vector<std::string> arguments,
                     const std::string& keys) {
  ChildRun run;
  run.directory = directory;
  run.arguments = std::move(arguments);
  run.keys = keys;
  return runChild(KELDRIN_PATH, run);
}

// Every name in the directory, hidden ones too.
std::set<std::string> namesIn(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

struct stat linkStatusOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// The keys of a run up to the selection screen, then <ESC>.
std::string keysToEscape(char key) {
  std::string keys(1, key);
  if (operation(key).cutFile) keys += "GROUP\n";
  return keys + "Y\x1b";
}

enum class Trap { SymlinkToVictim, DanglingSymlink, HardLinkToVictim, Fifo };

const char* trapName(Trap trap) {
  switch (trap) {
    case Trap::SymlinkToVictim:
      return "symlink to a victim";
    case Trap::DanglingSymlink:
      return "dangling symlink";
    case Trap::HardLinkToVictim:
      return "hard link to a victim";
    case Trap::Fifo:
      return "FIFO";
  }
  return "";
}

void setTrap(const fs::path& dir, const std::string& name, Trap trap) {
  switch (trap) {
    case Trap::SymlinkToVictim:
      fs::create_symlink("victim", dir / name);
      break;
    case Trap::DanglingSymlink:
      fs::create_symlink("nowhere", dir / name);
      break;
    case Trap::HardLinkToVictim:
      fs::create_hard_link(dir / "victim", dir / name);
      break;
    case Trap::Fifo:
      ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
      break;
  }
}

// The trap is as it was set: the same kind of file, leading where it led.
void expectTrapKept(const fs::path& dir, const std::string& name, Trap trap) {
  struct stat status = linkStatusOf(dir / name);
  switch (trap) {
    case Trap::SymlinkToVictim:
    case Trap::DanglingSymlink: {
      std::error_code error;
      EXPECT_EQ(fs::read_symlink(dir / name, error),
                trap == Trap::SymlinkToVictim ? "victim" : "nowhere");
      break;
    }
    case Trap::HardLinkToVictim:
      EXPECT_EQ(status.st_ino, linkStatusOf(dir / "victim").st_ino);
      break;
    case Trap::Fifo:
      EXPECT_TRUE(S_ISFIFO(status.st_mode));
      break;
  }
}

// A file of a fixed working name is never opened, truncated or deleted,
// and one at an output's name is replaced by the output, never written
// through; the victim it led to is unchanged, nothing blocks and nothing
// is left behind.
TEST(KeldrinFiles, NamesOfOldWorkingFilesAndOutputsAreNeverWrittenThrough) {
  static const struct {
    const char* name;
    char operation;
    bool output;  // the run writes a file of this name
  } kNames[] = {
      {"TOWN.$$$", 'M', false}, {"TOWN.###", 'R', false}, {"KELDRIN.$$$", 'R', false},
      {"TOWN.MAP", 'D', true},  {"GROUP.CUT", 'C', true},
  };
  for (const auto& named : kNames) {
    for (Trap trap :
         {Trap::SymlinkToVictim, Trap::DanglingSymlink, Trap::HardLinkToVictim, Trap::Fifo}) {
      for (bool finished : {true, false}) {
        SCOPED_TRACE(std::string(named.name) + ", " + trapName(trap) +
                     (finished ? ", finished run" : ", <ESC>"));
        ScopedTempDir dir;
        writeFile(dir / "TOWN.SC1", town());
        writeFile(dir / "victim", kVictim);
        setTrap(dir.path(), named.name, trap);
        std::string keys =
            finished ? keysFor(operation(named.operation), true) : keysToEscape(named.operation);
        ChildOutcome outcome = keldrin(dir.path(), {"TOWN"}, keys);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_EQ(outcome.exitStatus, finished ? 0 : 1) << outcome.errors;
        EXPECT_EQ(readFile(dir / "victim"), kVictim);
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
        std::set<std::string> expected{"TOWN.SC1", "victim", named.name};
        if (finished) {
          expected.insert("TOWN.BAK");
          if (operation(named.operation).asksMap) expected.insert("TOWN.MAP");
          if (operation(named.operation).cutFile) expected.insert("GROUP.CUT");
        }
        EXPECT_EQ(namesIn(dir.path()), expected);
        if (named.output && finished) {
          struct stat status = linkStatusOf(dir / named.name);
          EXPECT_TRUE(S_ISREG(status.st_mode));
          EXPECT_NE(status.st_ino, linkStatusOf(dir / "victim").st_ino);
        } else {
          expectTrapKept(dir.path(), named.name, trap);
        }
        if (!finished) {
          EXPECT_EQ(readFile(dir / "TOWN.SC1"), town());
        }
      }
    }
  }
}

// A run waiting at a question holds the scenery: a second run on it is
// refused at once, naming it, and changes nothing; the first then finishes.
TEST(KeldrinFiles, ASecondRunOnTheSameSceneryIsRefused) {
  ScopedTempDir dir;
  writeFile(dir / "TOWN.SC1", town());
  HeldRun first(dir.path(), {"TOWN"});
  first.send("M");
  ASSERT_TRUE(first.waitForScreen("Save Markers")) << first.screen();
  // The first run's own temporary is there meanwhile.
  std::set<std::string> whileWaiting = namesIn(dir.path());

  ChildOutcome second = keldrin(dir.path(), {"TOWN"}, keysFor(operation('M'), false));
  EXPECT_FALSE(second.timedOut);
  EXPECT_EQ(second.exitStatus, 1);
  EXPECT_NE(second.screen.find("TOWN.SC1 is being edited by another run"), std::string::npos);
  EXPECT_EQ(namesIn(dir.path()), whileWaiting);
  EXPECT_EQ(readFile(dir / "TOWN.SC1"), town());

  first.send("Y\r");
  EXPECT_EQ(first.finish(), 0) << first.screen();
  EXPECT_EQ(readFile(dir / "TOWN.BAK"), town());
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"TOWN.BAK", "TOWN.SC1"}));
}

// What a Reorder of the file makes when it runs alone.
ByteVector reorderedAlone(const ByteVector& scenery) {
  ScopedTempDir dir;
  writeFile(dir / "TOWN.SC1", scenery);
  ChildOutcome outcome = keldrin(dir.path(), {"TOWN"}, keysFor(operation('R'), false));
  EXPECT_EQ(outcome.exitStatus, 0) << outcome.errors;
  return readFile(dir / "TOWN.SC1");
}

TEST(KeldrinFiles, TwoReordersInOneDirectoryAtOnceBothComeOutRight) {
  ScopedTempDir dir;
  const std::map<std::string, ByteVector> sceneries{{"TOWN", town()}, {"CITY", town(40)}};
  for (const auto& [name, bytes] : sceneries) writeFile(dir / (name + ".SC1"), bytes);
  std::vector<std::unique_ptr<HeldRun>> runs;
  for (const auto& [name, bytes] : sceneries) {
    runs.push_back(std::make_unique<HeldRun>(dir.path(), std::vector<std::string>{name}));
    runs.back()->send("RY");
  }
  for (auto& run : runs) ASSERT_TRUE(run->waitForScreen("<ENTER>")) << run->screen();
  for (auto& run : runs) run->send("\rN");
  for (auto& run : runs) EXPECT_EQ(run->finish(), 0) << run->screen();
  for (const auto& [name, bytes] : sceneries) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readFile(dir / (name + ".SC1")), reorderedAlone(bytes));
    EXPECT_EQ(readFile(dir / (name + ".BAK")), bytes);
  }
  EXPECT_EQ(namesIn(dir.path()),
            (std::set<std::string>{"CITY.BAK", "CITY.SC1", "TOWN.BAK", "TOWN.SC1"}));
}

// The new scenery keeps the old one's permission bits, owner and group; the
// backup is the old file itself. A MAP file made new gets the umask's mode.
TEST(KeldrinFiles, ModeAndOwnerAreKept) {
  static const struct {
    const char* name;
    mode_t mode;
    uid_t owner;
    mode_t umask;
  } kCases[] = {
      {"0600 of another user", 0600, 4321, 022},
      {"0444", 0444, 0, 022},
      {"0640 under umask 000", 0640, 0, 0},
  };
  bool root = ::geteuid() == 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    writeFile(dir / "TOWN.SC1", town());
    ASSERT_EQ(::chmod((dir / "TOWN.SC1").c_str(), c.mode), 0);
    if (root && c.owner != 0) {
      ASSERT_EQ(::chown((dir / "TOWN.SC1").c_str(), c.owner, c.owner + 1), 0);
    }
    ScopedUmask mask(c.umask);
    ChildOutcome outcome = keldrin(dir.path(), {"TOWN"}, keysFor(operation('D'), true));
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
    struct stat scenery = linkStatusOf(dir / "TOWN.SC1");
    EXPECT_EQ(scenery.st_mode & 07777, c.mode);
    if (root && c.owner != 0) {
      EXPECT_EQ(scenery.st_uid, c.owner);
      EXPECT_EQ(scenery.st_gid, c.owner + 1);
    }
    EXPECT_EQ(linkStatusOf(dir / "TOWN.BAK").st_mode & 07777, c.mode);
    EXPECT_EQ(linkStatusOf(dir / "TOWN.MAP").st_mode & 07777, 0666 & ~c.umask);
  }
}

// A scenery reached through a symbolic link is edited where the link
// leads, its backup beside it and named after it; the link stays. The
// other name of a hard-linked scenery keeps the old content.
TEST(KeldrinFiles, LinkedSceneriesAreEditedAtTheirTarget) {
  ScopedTempDir dir;
  fs::create_directories(dir / "sub");
  writeFile(dir / "sub/REAL.SC1", town());
  fs::create_symlink("sub/REAL.SC1", dir / "TOWN.SC1");
  fs::create_hard_link(dir / "sub/REAL.SC1", dir / "OTHER.SC1");
  ChildOutcome outcome = keldrin(dir.path(), {"TOWN"}, keysFor(operation('D'), false));
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
  std::error_code error;
  EXPECT_EQ(fs::read_symlink(dir / "TOWN.SC1", error), "sub/REAL.SC1");
  EXPECT_NE(readFile(dir / "sub/REAL.SC1"), town());
  EXPECT_EQ(readFile(dir / "sub/REAL.BAK"), town());
  EXPECT_EQ(readFile(dir / "OTHER.SC1"), town());
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"OTHER.SC1", "TOWN.SC1", "sub"}));
  EXPECT_EQ(namesIn(dir / "sub"), (std::set<std::string>{"REAL.BAK", "REAL.SC1"}));
}

// A Reorder replaces the file named, like every other operation.
TEST(KeldrinFiles, ReorderReplacesTheFileNamed) {
  static const struct {
    const char* name;
    const char* backup;
  } kCases[] = {{"TOWN.DAT", "TOWN.BAK"}, {"town.sc1", "town.BAK"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    writeFile(dir / c.name, town());
    writeFile(dir / "TOWN.SC1", kVictim);
    ChildOutcome outcome = keldrin(dir.path(), {c.name}, keysFor(operation('R'), false));
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
    EXPECT_EQ(readFile(dir / c.name), reorderedAlone(town()));
    EXPECT_EQ(readFile(dir / c.backup), town());
    EXPECT_EQ(readFile(dir / "TOWN.SC1"), kVictim);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{c.name, c.backup, "TOWN.SC1"}));
  }
}

// Names are taken whole; only the last component of a path decides whether
// ".SC1" is added, and a CUT name gets ".CUT" unless it has it.
TEST(KeldrinFiles, NamesAreTakenWhole) {
  std::string longName(120, 'L');
  static const struct {
    std::string argument;
    std::string scenery;
    std::string backup;
  } kSceneries[] = {
      {"NORTHFIELD_AB", "NORTHFIELD_AB.SC1", "NORTHFIELD_AB.BAK"},
      {longName, longName + ".SC1", longName + ".BAK"},
      {"./DEMO", "DEMO.SC1", "DEMO.BAK"},
      {"dir.d/TOWN", "dir.d/TOWN.SC1", "dir.d/TOWN.BAK"},
      {"sub/deeper/TOWN.SC1", "sub/deeper/TOWN.SC1", "sub/deeper/TOWN.BAK"},
  };
  for (const auto& c : kSceneries) {
    SCOPED_TRACE(c.argument);
    ScopedTempDir dir;
    fs::create_directories(dir / "dir.d");
    fs::create_directories(dir / "sub/deeper");
    writeFile(dir / c.scenery, town());
    ChildOutcome outcome = keldrin(dir.path(), {c.argument}, keysFor(operation('M'), false));
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
    EXPECT_EQ(readFile(dir / c.backup), town());
  }
  static const struct {
    const char* typed;
    const char* cut;
  } kCuts[] = {{"GROUP.CUT", "GROUP.CUT"},
               {"group.cut", "group.cut"},
               {"GROUP_OF_HOUSES", "GROUP_OF_HOUSES.CUT"}};
  for (const auto& c : kCuts) {
    SCOPED_TRACE(c.typed);
    ScopedTempDir dir;
    writeFile(dir / "TOWN.SC1", town());
    ChildOutcome outcome = keldrin(dir.path(), {"TOWN"}, std::string("C") + c.typed + "\nY\r");
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"TOWN.BAK", "TOWN.SC1", c.cut}));
  }
}

// Only regular files are read: a FIFO, a device or a directory as the
// scenery or as a Paste's CUT file is refused at once, naming it.
TEST(KeldrinFiles, OnlyRegularFilesAreRead) {
  static const struct {
    const char* name;
    const char* file;
    char kind;  // 'f' FIFO, 'c' device (a link to /dev/zero), 'd' directory
  } kCases[] = {
      {"FIFO scenery", "TOWN.SC1", 'f'},
      {"device scenery", "TOWN.SC1", 'c'},
      {"directory scenery", "TOWN.SC1", 'd'},
      {"FIFO CUT file", "GROUP.CUT", 'f'},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    if (std::string(c.file) != "TOWN.SC1") writeFile(dir / "TOWN.SC1", town());
    if (c.kind == 'f') {
      ASSERT_EQ(::mkfifo((dir / c.file).c_str(), 0600), 0);
    }
    if (c.kind == 'c') fs::create_symlink("/dev/zero", dir / c.file);
    if (c.kind == 'd') fs::create_directory(dir / c.file);
    std::set<std::string> before = namesIn(dir.path());
    ChildOutcome outcome = keldrin(dir.path(), {"TOWN"}, keysFor(operation('P'), true));
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.screen.find(c.file), std::string::npos);
    EXPECT_EQ(namesIn(dir.path()), before);
  }
}

// The file read must be the file replaced: one changed while the run
// waits at a question is left as it is now, and the run fails.
TEST(KeldrinFiles, ASceneryChangedSinceItWasReadIsNotReplaced) {
  static const struct {
    const char* name;
    bool inPlace;
  } kCases[] = {{"rewritten in place", true}, {"replaced by a rename", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    writeFile(dir / "TOWN.SC1", town());
    HeldRun run(dir.path(), {"TOWN"});
    run.send("M");
    ASSERT_TRUE(run.waitForScreen("Save Markers")) << run.screen();
    ByteVector changed = town(3);
    if (c.inPlace) {
      writeFile(dir / "TOWN.SC1", changed);
    } else {
      writeFile(dir / "NEW", changed);
      fs::rename(dir / "NEW", dir / "TOWN.SC1");
    }
    run.send("Y\r");
    EXPECT_EQ(run.finish(), 1) << run.screen();
    EXPECT_NE(run.screen().find("TOWN.SC1"), std::string::npos);
    EXPECT_EQ(readFile(dir / "TOWN.SC1"), changed);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"TOWN.SC1"});
  }
}

// A source the 16-bit offsets cannot hold, or whose offsets lead outside
// it, is refused before anything is written.
TEST(KeldrinFiles, SourcesOfAnUnusableShapeAreRefused) {
  auto withLe16 = [](ByteVector file, std::size_t at, std::uint16_t value) {
    file.at(at) = static_cast<std::uint8_t>(value);
    file.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
    return file;
  };
  ByteVector large = town();
  large.resize(65536);
  ByteVector huge = town();
  huge.resize(1 << 20);
  static const struct {
    const char* name;
    ByteVector file;
  } kCases[] = {
      {"65536 bytes", large},
      {"1 MB", huge},
      {"description outside the file", withLe16(town(), 4, 60000)},
      {"section outside the file", withLe16(town(), 8, 60000)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    writeFile(dir / "TOWN.SC1", c.file);
    ChildOutcome outcome = keldrin(dir.path(), {"TOWN"}, keysFor(operation('M'), false));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.screen.find("TOWN.SC1"), std::string::npos);
    EXPECT_EQ(readFile(dir / "TOWN.SC1"), c.file);
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"TOWN.SC1"});
  }
}

// A Paste whose CUT file is the file the backup replaces, or the file the
// MAP file replaces, would lose it: refused, nothing changed.
TEST(KeldrinFiles, PasteRefusesACutFileTheRunWouldReplace) {
  static const struct {
    const char* name;
    const char* linkedTo;
    bool map;
  } kCases[] = {{"the backup", "TOWN.BAK", false}, {"the MAP file", "TOWN.MAP", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    writeFile(dir / "TOWN.SC1", town());
    writeFile(dir / c.linkedTo, cutFile());
    fs::create_symlink(c.linkedTo, dir / "GROUP.CUT");
    std::set<std::string> before = namesIn(dir.path());
    ChildOutcome outcome = keldrin(dir.path(), {"TOWN"}, keysFor(operation('P'), c.map));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.screen.find("GROUP.CUT"), std::string::npos);
    EXPECT_EQ(readFile(dir / c.linkedTo), cutFile());
    EXPECT_EQ(readFile(dir / "TOWN.SC1"), town());
    EXPECT_EQ(namesIn(dir.path()), before);
  }
}

TEST(KeldrinFiles, ACutNameWithAControlCharacterIsRefused) {
  ScopedTempDir dir;
  writeFile(dir / "TOWN.SC1", town());
  ChildOutcome outcome = keldrin(dir.path(), {"TOWN"}, "CGR\x01OUP\nY\r");
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"TOWN.SC1"});
}

// With standard input closed the scenery must not become descriptor 0 and
// its bytes keys: the run reads the end of its input and is abandoned.
TEST(KeldrinFiles, AClosedStandardInputIsNoScenery) {
  ScopedTempDir dir;
  writeFile(dir / "TOWN.SC1", town());
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(0);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(dir.path().c_str()) == 0)
      ::execl(KELDRIN_PATH, KELDRIN_PATH, "TOWN", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(readFile(dir / "TOWN.SC1"), town());
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"TOWN.SC1"});
}

// The path of a program found on PATH, or "".
std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string directories = path ? path : "";
  for (std::size_t start = 0; start <= directories.size();) {
    std::size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    fs::path candidate = fs::path(directories.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// An environment variable extended for the lifetime of the object, for
// the programs started meanwhile.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& added) : name_(name) {
    const char* value = std::getenv(name);
    if (value) previous_ = value;
    std::string extended = previous_ ? *previous_ + ":" + added : added;
    ::setenv(name, extended.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (previous_)
      ::setenv(name_, previous_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// The calls that make the files of a run whole and put them in place.
const char* const kCommitCalls[] = {"fsync",     "fdatasync", "fchmod",  "fchown",
                                    "link",      "linkat",    "rename",  "renameat",
                                    "renameat2", "unlink",    "unlinkat"};

// KELDRIN killed by a real SIGKILL as it enters each call that syncs,
// links, renames or removes a file, each call of each kind in turn (the
// counts of strace's injection are kept for each kind apart): whenever it
// dies, the scenery's name leads to the whole old or the whole new file,
// every other name to a whole file of the old or the finished run, and
// nothing but hidden temporaries is left, which the next run removes.
TEST(KeldrinFiles, KilledAtEachStepOfItsCommitTheFilesStayWhole) {
  std::string strace = onPath("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  // A leak check under the sanitizers cannot run in a traced program.
  ScopedEnvironment noLeakCheck("ASAN_OPTIONS", "detect_leaks=0");
  auto prepare = [](const fs::path& dir) {
    writeFile(dir / "TOWN.SC1", town());
    writeFile(dir / "TOWN.BAK", kVictim);
    writeFile(dir / "GROUP.CUT", kVictim);
    writeFile(dir / "TOWN.MAP", kVictim);
  };
  for (char key : {'T', 'R'}) {
    SCOPED_TRACE(operation(key).name);
    std::string keys = keysFor(operation(key), true);
    std::map<std::string, ByteVector> old;
    std::map<std::string, ByteVector> finished;
    {
      ScopedTempDir dir;
      prepare(dir.path());
      for (const std::string& name : namesIn(dir.path())) old[name] = readFile(dir / name);
      ASSERT_EQ(keldrin(dir.path(), {"TOWN"}, keys).exitStatus, 0);
      for (const std::string& name : namesIn(dir.path())) finished[name] = readFile(dir / name);
    }
    for (const char* call : kCommitCalls) {
      bool ended = false;
      for (int nth = 1; !ended && nth < 100; ++nth) {
        SCOPED_TRACE(std::string("killed at ") + call + " " + std::to_string(nth));
        ScopedTempDir dir;
        prepare(dir.path());
        ChildRun run;
        run.directory = dir.path();
        run.arguments = {"-o",
                         "/dev/null",
                         "-e",
                         std::string("trace=") + call,
                         "-e",
                         std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(nth),
                         KELDRIN_PATH,
                         "TOWN"};
        run.keys = keys;
        ChildOutcome outcome = runChild(strace, run);
        ASSERT_FALSE(outcome.timedOut);
        // strace ends as its program did: by the same signal.
        ended = outcome.signal != SIGKILL && outcome.exitStatus != 128 + SIGKILL;
        if (ended) {
          EXPECT_EQ(outcome.exitStatus, 0) << outcome.errors;
        }
        for (const std::string& name : namesIn(dir.path())) {
          if (name.starts_with('.')) continue;
          SCOPED_TRACE(name);
          ByteVector now = readFile(dir / name);
          bool whole = (old.count(name) && now == old[name]) ||
                       (finished.count(name) && now == finished[name]);
          EXPECT_TRUE(whole);
        }
        ASSERT_TRUE(fs::is_regular_file(dir / "TOWN.SC1"));
        if (readFile(dir / "TOWN.SC1") != town()) {
          EXPECT_EQ(readFile(dir / "TOWN.BAK"), town());
        }
        if (ended) {
          EXPECT_EQ(namesIn(dir.path()).size(), finished.size());
          continue;
        }
        // The next run on the scenery edits it as usual and removes what
        // the killed one left.
        ChildOutcome next = keldrin(dir.path(), {"TOWN"}, keys);
        EXPECT_EQ(next.exitStatus, 0) << next.errors;
        for (const std::string& name : namesIn(dir.path())) EXPECT_FALSE(name.starts_with('.'));
      }
      EXPECT_TRUE(ended);
    }
  }
}

// SIGTERM as KELDRIN enters a call: before the commit (the new file's
// sync) the run is abandoned and the program dies by the signal, every
// file as it was; from the commit's first rename on, the edit is made:
// the run finishes it, says so, and exits 0, so that a script that retries
// an interrupted edit does not make it twice.
TEST(KeldrinFiles, ASignalOverTheCommitEndsAsAnEdit) {
  std::string strace = onPath("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  ScopedEnvironment noLeakCheck("ASAN_OPTIONS", "detect_leaks=0");
  const struct {
    const char* name;
    const char* calls;
    bool made;
  } kCases[] = {
      {"the new file's sync", "fsync", false},
      {"the first rename", "rename,renameat,renameat2", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    writeFile(dir / "TOWN.SC1", town());
    ChildRun run;
    run.directory = dir.path();
    run.arguments = {"-o",         "/dev/null",
                     "-e",         std::string("trace=") + c.calls,
                     "-e",         std::string("inject=") + c.calls + ":signal=TERM:when=1",
                     KELDRIN_PATH, "--operation=move",
                     "TOWN"};
    ChildOutcome outcome = runChild(strace, run);
    ASSERT_FALSE(outcome.timedOut);
    if (!c.made) {
      // strace ends as its program did: by the same signal.
      EXPECT_TRUE(outcome.signal == SIGTERM || outcome.exitStatus == 128 + SIGTERM);
      EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"TOWN.SC1"});
      EXPECT_EQ(readFile(dir / "TOWN.SC1"), town());
      continue;
    }
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.errors;
    EXPECT_NE(outcome.screen.find("Files written: TOWN.SC1, backup TOWN.BAK"), std::string::npos);
    EXPECT_EQ(outcome.errors, std::string("KELDRIN: ") + strsignal(SIGTERM) +
                                  " came while the edit was put in place; the edit is made\n");
    EXPECT_EQ(readFile(dir / "TOWN.BAK"), town());
    EXPECT_NE(readFile(dir / "TOWN.SC1"), town());
  }
}

}  // namespace
}  // namespace files
