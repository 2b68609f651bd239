// Times whole scripted editor runs (Move, Paste, Reorder) on a scenery of
// close to 65535 bytes, each as the median of many runs, beside cp of the
// same file; and checks that the editor's peak memory does not grow with
// the file.
//
// Usage: bench_editor [RUNS [DIRECTORY]]   (default 101 runs in /tmp)
//
// The editor forces the new file and its directory to stable storage before
// the renames, which cp does not: on a disk those two syncs dominate, so the
// benchmark is worth running both on a disk and on a memory file system
// such as /dev/shm, where the editor's own work shows.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scenery_builder.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using namespace scenery;
using namespace scenery::testing;
namespace fs = std::filesystem;

constexpr RawCoordinate kUnit = 65536;
Location at(int u, int v) {
  return {u * kUnit, v * kUnit};
}

// A scenery of nearly 65535 bytes: every section filled with records of its
// usual size spread over the area, the four markers in Objects.
ByteVector maximumScenery() {
  SceneryBuilder builder;
  builder.description("Benchmark scenery");
  const std::size_t kBudgetPerSection = (kMaxFileSize - 73 - 9 - 4 * 35) / kSectionCount;
  builder.add(SectionKind::Objects, {object(0x20, at(0, 0)), object(0x22, at(50, 50)),
                                     object(0x21, at(100, 100)), object(0x23, at(150, 150))});
  for (const SectionLayout& layout : kSections) {
    std::size_t used = 0;
    for (int i = 0;; ++i) {
      Location where = at(i % 200, (i * 7) % 200);
      Record record = layout.kind == SectionKind::Objects       ? object(2 + i % 48, where)
                      : layout.kind == SectionKind::Navaids     ? navaid(5, where)
                      : layout.kind == SectionKind::TimingGates ? timingGate(where)
                                                                : plainRecord(layout.kind, where);
      if (used + record.bytes().size() > kBudgetPerSection) break;
      used += record.bytes().size();
      builder.add(layout.kind, record.fillBody(static_cast<std::uint8_t>(i)));
    }
  }
  return builder.build();
}

std::size_t recordCount(const ByteVector& file) {
  std::size_t count = 0;
  for (const SectionLayout& layout : kSections) count += recordOffsets(file, layout.kind).size();
  return count;
}

struct Outcome {
  double milliseconds;
  long maxRssKb;
  int status;
};

// Runs a program in a directory with the given bytes on standard input.
Outcome runProgram(const std::vector<std::string>& argv, const fs::path& dir,
                   const std::string& input) {
  fs::path inputFile = dir / ".keys";
  std::ofstream(inputFile, std::ios::binary) << input;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss,
          WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Case {
  const char* name;
  std::vector<std::string> argv;
  std::string keys;
  bool pasteSource;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 101;
  std::string pattern = std::string(argc > 2 ? argv[2] : "/tmp") + "/bench-editor-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  fs::path dir = pattern;
  ByteVector scenery = maximumScenery();
  ByteVector small =
      SceneryBuilder()
          .add(SectionKind::Objects, {object(0x20, at(0, 0)), object(0x22, at(50, 50)),
                                      object(0x21, at(100, 100)), object(0x23, at(150, 150))})
          .build();
  std::printf("scenery: %zu bytes, %zu records\n", scenery.size(), recordCount(scenery));
  std::fflush(stdout);

  auto reset = [&](const ByteVector& file) {
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
    writeFile(dir / "TOWN.SC1", file);
  };
  // The Paste runs put back a group cut from the scenery, so that the
  // result is the full-size file again.
  reset(scenery);
  runProgram({KELDRIN_PATH, "TOWN"}, dir, "TGROUP\nY\rN");
  ByteVector afterCut = readFile(dir / "TOWN.SC1");
  ByteVector cut = readFile(dir / "GROUP.CUT");

  const std::string keldrin = KELDRIN_PATH;
  const Case cases[] = {
      {"cp", {"/bin/cp", "TOWN.SC1", "COPY.SC1"}, "", false},
      {"Move", {keldrin, "TOWN"}, "MY\r", false},
      {"Paste", {keldrin, "TOWN"}, "PGROUP\nY\rN", true},
      {"Reorder", {keldrin, "TOWN"}, "RY\rN", false},
  };
  double cpMedian = 0;
  for (const Case& c : cases) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      reset(c.pasteSource ? afterCut : scenery);
      writeFile(dir / "GROUP.CUT", cut);
      Outcome outcome = runProgram(c.argv, dir, c.keys);
      if (outcome.status != 0) {
        std::fprintf(stderr, "%s failed with status %d\n", c.name, outcome.status);
        return 1;
      }
      times.push_back(outcome.milliseconds);
    }
    double m = median(times);
    if (cpMedian == 0) cpMedian = m;
    std::printf("%-8s median %7.3f ms over %d runs  (%.2f x cp)\n", c.name, m, runs, m / cpMedian);
  }
  // Peak memory of a Move on a tiny file and on the largest one.
  reset(small);
  long smallRss = runProgram({keldrin, "TOWN"}, dir, "MY\r").maxRssKb;
  reset(scenery);
  long largeRss = runProgram({keldrin, "TOWN"}, dir, "MY\r").maxRssKb;
  std::printf("peak memory of a Move: %ld KiB on %zu bytes, %ld KiB on %zu bytes\n", smallRss,
              small.size(), largeRss, scenery.size());
  fs::remove_all(dir);
  return 0;
}
