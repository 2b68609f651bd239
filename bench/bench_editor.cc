// Measures whole scripted KELDRIN runs against a floor: bench_floor, which
// does the I/O the same run must do (read the inputs, write the outputs of
// the same sizes, sync, back up, rename) and nothing else; and SCNLIST
// against cat of its own listing; SCNLIST --diff of a scenery and the same
// after a Move against SCNLIST listing both.
//
// Every operation, with and without a MAP file where it asks, on sceneries
// of about 1 KB, 16 KB and 64 KB. The runs are interleaved: each round runs
// every case once, the editor and its floor back to back (in alternating
// order), each in a fresh working directory, so that drift of a busy
// machine touches both alike; a case's ratio is the median of its rounds'
// ratios. Peak memory is each program's own, as wait4 reports it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/fixtures.h"
#include "bench/launcher_client.h"

namespace {

namespace fs = std::filesystem;
using bench::ByteVector;

constexpr const char* kUsage =
    "Usage: bench_editor [--rounds N] [--dir DIRECTORY] [--only TEXT] [--save DIRECTORY]\n"
    "Times scripted KELDRIN runs of every operation against a floor program\n"
    "that does only their I/O, SCNLIST against cat of its listing, and\n"
    "SCNLIST --diff of a scenery before and after a Move against SCNLIST\n"
    "listing both, in\n"
    "N interleaved rounds (default 101) in fresh folders under DIRECTORY\n"
    "(default /dev/shm, a memory file system, where the programs' own work\n"
    "shows). --only keeps the cases whose name holds TEXT (\"Paste\",\n"
    "\"64 KB\", \"SCNLIST\"). --save writes each case's input files, the\n"
    "files one editor run leaves and its screen bytes to DIRECTORY/<case>/,\n"
    "to compare builds.\n";

// One editor operation as the benchmark runs it.
struct Operation {
  const char* name;
  char key;
  bool cutFile;  // asks for a CUT file name: GROUP
  bool asksMap;  // asks "Create MAP file (Y/N)? "
};
constexpr Operation kOperations[] = {
    {"Move", 'M', false, false},   {"Move All", 'A', false, false}, {"Delete", 'D', false, true},
    {"Copy", 'C', true, false},    {"Cut", 'T', true, true},        {"Paste", 'P', true, true},
    {"Reorder", 'R', false, true},
};

// Markers saved, everything selected, the centre moved under Move All.
std::string keysFor(const Operation& operation, bool map) {
  std::string keys(1, operation.key);
  if (operation.cutFile) keys += "GROUP\n";
  keys += "Y\r";
  if (operation.asksMap) keys += map ? 'Y' : 'N';
  if (operation.key == 'A') keys += 'Y';
  return keys;
}

void writeBytes(const fs::path& path, const ByteVector& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeText(const fs::path& path, const std::string& text) {
  writeBytes(path, ByteVector(text.begin(), text.end()));
}

ByteVector readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t sizeOf(const fs::path& path) {
  return fs::exists(path) ? static_cast<std::size_t>(fs::file_size(path)) : 0;
}

// The files of one run, written into its fresh folder.
struct Inputs {
  std::map<std::string, ByteVector> files;
  std::string keys;
};

// A fresh folder for every run, removed with what the run left.
class Workplace {
 public:
  explicit Workplace(const fs::path& parent) {
    std::string pattern = (parent / "bench-editor-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a folder in " + parent.string());
    root_ = pattern;
  }
  ~Workplace() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path fresh(const Inputs& inputs) {
    fs::path dir = root_ / std::to_string(next_++);
    fs::create_directory(dir);
    for (const auto& [name, bytes] : inputs.files) writeBytes(dir / name, bytes);
    writeText(dir / ".keys", inputs.keys);
    return dir;
  }
  static void remove(const fs::path& dir) { fs::remove_all(dir); }

 private:
  fs::path root_;
  unsigned next_ = 0;
};

// One row of the table: a measured program and its floor, both with the
// same inputs.
struct Case {
  std::string name;
  std::string size;
  Inputs inputs;
  std::vector<std::string> measured;
  std::vector<std::string> floor;
  int measuredStatus = 0;  // the exit status the measured program must end with
  std::vector<double> ratios;
  std::vector<double> cpuRatios;
  std::vector<double> measuredMs;
  std::vector<double> floorMs;
  long measuredPeak = 0;
  long floorPeak = 0;
  long measuredFaults = 0;
  long floorFaults = 0;
};

// The sceneries of the case of many files in one run.
constexpr int kManyFiles = 1000;

struct SizeFixture {
  std::string label;
  ByteVector scenery;
  ByteVector afterCut;   // the scenery after a Cut of its group
  ByteVector cut;        // that Cut's GROUP.CUT
  ByteVector afterMove;  // the scenery after a Move of its group
};

class Bench {
 public:
  explicit Bench(const fs::path& parent) : work_(parent), launcher_(LAUNCHER_PATH) {}

  bench::Outcome runIn(const fs::path& dir, const std::vector<std::string>& argv,
                       const std::string& output = "/dev/null") {
    return launcher_.run(dir.string(), ".keys", output, argv);
  }

  // Runs once with the editor, checks it finished, and returns its folder.
  fs::path editOnce(const Inputs& inputs, const std::string& what) {
    fs::path dir = work_.fresh(inputs);
    bench::Outcome outcome = runIn(dir, {KELDRIN_PATH, "TOWN"}, ".screen");
    if (outcome.status != 0)
      throw std::runtime_error(what + ": KELDRIN ended with status " +
                               std::to_string(outcome.status));
    return dir;
  }

  Workplace& work() { return work_; }

 private:
  Workplace work_;
  bench::Launcher launcher_;
};

SizeFixture makeFixture(Bench& bench, const std::string& label, std::size_t size,
                        bool compact = false) {
  SizeFixture fixture{label, bench::benchScenery(size, compact), {}, {}, {}};
  fs::path dir = bench.editOnce({{{"TOWN.SC1", fixture.scenery}}, "TGROUP\nY\rN"}, "Cut");
  fixture.afterCut = readBytes(dir / "TOWN.SC1");
  fixture.cut = readBytes(dir / "GROUP.CUT");
  Workplace::remove(dir);
  dir = bench.editOnce({{{"TOWN.SC1", fixture.scenery}}, "MY\r"}, "Move");
  fixture.afterMove = readBytes(dir / "TOWN.SC1");
  Workplace::remove(dir);
  return fixture;
}

Inputs editorInputs(const SizeFixture& fixture, const Operation& operation, bool map) {
  Inputs inputs;
  inputs.keys = keysFor(operation, map);
  if (operation.key == 'P') {
    // The group cut from the scenery is put back, so the result has the
    // fixture's size again.
    inputs.files["TOWN.SC1"] = fixture.afterCut;
    inputs.files["GROUP.CUT"] = fixture.cut;
  } else {
    inputs.files["TOWN.SC1"] = fixture.scenery;
  }
  return inputs;
}

// The floor's arguments for an operation: the sizes of what one editor run
// wrote, learnt from that run.
std::vector<std::string> floorArguments(Bench& bench, const SizeFixture& fixture,
                                        const Operation& operation, bool map,
                                        const Inputs& inputs) {
  fs::path dir = bench.editOnce(inputs, operation.name);
  std::vector<std::string> argv = {FLOOR_PATH, std::string(1, operation.key), "TOWN.SC1",
                                   std::to_string(sizeOf(dir / "TOWN.SC1"))};
  std::size_t cutSize = operation.key == 'R' ? fixture.cut.size() : sizeOf(dir / "GROUP.CUT");
  if (operation.key == 'R') argv.push_back(std::to_string(fixture.afterCut.size()));
  bool writesCut = operation.key == 'C' || operation.key == 'T' || operation.key == 'R';
  if (writesCut) argv.push_back(std::to_string(cutSize));
  if (map) argv.push_back(std::to_string(sizeOf(dir / "TOWN.MAP")));
  Workplace::remove(dir);
  return argv;
}

std::vector<Case> makeCases(Bench& bench, const std::vector<SizeFixture>& fixtures,
                            const SizeFixture& compact) {
  std::vector<Case> cases;
  for (const SizeFixture& fixture : fixtures) {
    for (const Operation& operation : kOperations) {
      for (bool map : {false, true}) {
        if (map && !operation.asksMap) continue;
        Case c;
        c.name = std::string(operation.name) + (map ? " + MAP" : "");
        c.size = fixture.label;
        c.inputs = editorInputs(fixture, operation, map);
        c.measured = {KELDRIN_PATH, "TOWN"};
        c.floor = floorArguments(bench, fixture, operation, map, c.inputs);
        cases.push_back(std::move(c));
      }
    }
  }
  for (const SizeFixture& fixture : fixtures) {
    Inputs inputs{{{"TOWN.SC1", fixture.scenery}}, ""};
    fs::path dir = bench.work().fresh(inputs);
    if (bench.runIn(dir, {SCNLIST_PATH, "TOWN"}, "LISTING").status != 0)
      throw std::runtime_error("SCNLIST failed");
    inputs.files["LISTING"] = readBytes(dir / "LISTING");
    Workplace::remove(dir);
    Case c;
    c.name = "SCNLIST vs cat";
    c.size = fixture.label;
    c.inputs = inputs;
    c.measured = {SCNLIST_PATH, "TOWN"};
    c.floor = {"/bin/cat", "LISTING"};
    cases.push_back(std::move(c));
  }
  // One run over many sceneries, against the floor's passes over them in
  // one process; a shell expands the names for both alike.
  for (const SizeFixture& fixture : fixtures) {
    if (fixture.label != "16 KB") continue;
    Case c;
    c.name = "Move, 1000 files in one run";
    c.size = fixture.label;
    for (int file = 1; file <= kManyFiles; ++file) {
      char name[32];
      std::snprintf(name, sizeof name, "T%04d.SC1", file);
      c.inputs.files[name] = fixture.scenery;
    }
    c.measured = {"/bin/sh", "-c",
                  std::string("exec ") + KELDRIN_PATH + " --operation=move --keep-markers T*.SC1"};
    c.floor = {"/bin/sh", "-c",
               std::string("exec ") + FLOOR_PATH + " M --each " +
                   std::to_string(fixture.afterMove.size()) + " T*.SC1"};
    cases.push_back(std::move(c));
  }
  std::vector<const SizeFixture*> compared;
  for (const SizeFixture& fixture : fixtures) compared.push_back(&fixture);
  compared.push_back(&compact);
  for (const SizeFixture* fixture : compared) {
    Case c;
    c.name = "SCNLIST --diff vs listing both";
    c.size = fixture->label;
    c.inputs = {{{"TOWN.BAK", fixture->scenery}, {"TOWN.SC1", fixture->afterMove}}, ""};
    c.measured = {SCNLIST_PATH, "--diff", "TOWN.BAK", "TOWN.SC1"};
    c.measuredStatus = 1;  // the files differ
    c.floor = {SCNLIST_PATH, "TOWN.BAK", "TOWN.SC1"};
    cases.push_back(std::move(c));
  }
  return cases;
}

bench::Outcome timedRun(Bench& bench, const Case& c, const std::vector<std::string>& argv) {
  fs::path dir = bench.work().fresh(c.inputs);
  bench::Outcome outcome = bench.runIn(dir, argv);
  Workplace::remove(dir);
  int expected = &argv == &c.measured ? c.measuredStatus : 0;
  if (outcome.status != expected)
    throw std::runtime_error(c.name + " " + c.size + ": " + argv[0] + " ended with status " +
                             std::to_string(outcome.status));
  return outcome;
}

void runRound(Bench& bench, std::vector<Case>& cases, int round) {
  for (Case& c : cases) {
    bench::Outcome measured;
    bench::Outcome floor;
    if (round % 2 == 0) {
      measured = timedRun(bench, c, c.measured);
      floor = timedRun(bench, c, c.floor);
    } else {
      floor = timedRun(bench, c, c.floor);
      measured = timedRun(bench, c, c.measured);
    }
    c.ratios.push_back(measured.wallMilliseconds / floor.wallMilliseconds);
    c.cpuRatios.push_back(measured.cpuMilliseconds / floor.cpuMilliseconds);
    c.measuredMs.push_back(measured.wallMilliseconds);
    c.floorMs.push_back(floor.wallMilliseconds);
    c.measuredPeak = std::max(c.measuredPeak, measured.peakKib);
    c.floorPeak = std::max(c.floorPeak, floor.peakKib);
    c.measuredFaults = std::max(c.measuredFaults, measured.pageFaults);
    c.floorFaults = std::max(c.floorFaults, floor.pageFaults);
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void printTable(const std::vector<Case>& cases, int rounds) {
  std::printf("\nmedians of %d interleaved rounds; ratio = program / floor, per round\n\n", rounds);
  std::printf(
      "| case | size | floor ms | program ms | ratio | cpu ratio | peak KiB (floor) | page faults "
      "(floor) |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const Case& c : cases) {
    std::printf("| %s | %s | %.3f | %.3f | %.2f | %.2f | %ld (%ld) | %ld (%ld) |\n", c.name.c_str(),
                c.size.c_str(), median(c.floorMs), median(c.measuredMs), median(c.ratios),
                median(c.cpuRatios), c.measuredPeak, c.floorPeak, c.measuredFaults, c.floorFaults);
  }
}

// The ratios again, one row a case with a column a size.
void printSummary(const std::vector<Case>& cases, const std::vector<std::string>& sizes) {
  std::printf("\n| program / floor |");
  for (const std::string& size : sizes) std::printf(" %s |", size.c_str());
  std::printf(" peak KiB |\n|---|");
  for (std::size_t i = 0; i <= sizes.size(); ++i) std::printf("---|");
  std::printf("\n");
  std::vector<std::string> done;
  for (const Case& row : cases) {
    if (std::find(done.begin(), done.end(), row.name) != done.end()) continue;
    done.push_back(row.name);
    std::printf("| %s |", row.name.c_str());
    long lowest = 0;
    long highest = 0;
    for (const Case& c : cases) {
      if (c.name != row.name) continue;
      std::printf(" %.2f |", median(c.ratios));
      lowest = lowest == 0 ? c.measuredPeak : std::min(lowest, c.measuredPeak);
      highest = std::max(highest, c.measuredPeak);
    }
    if (lowest == highest)
      std::printf(" %ld |\n", highest);
    else
      std::printf(" %ld-%ld |\n", lowest, highest);
  }
}

// Keeps, for each case, its inputs, what one editor run left and the bytes
// it sent to the screen.
void saveOutputs(Bench& bench, const std::vector<Case>& cases, const fs::path& saveDir) {
  for (const Case& c : cases) {
    std::string name = c.name + " " + c.size;
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), '+', 'x');
    fs::path target = saveDir / name;
    fs::remove_all(target);
    fs::create_directories(target / "in");
    for (const auto& [file, bytes] : c.inputs.files) writeBytes(target / "in" / file, bytes);
    if (c.measured[0] != KELDRIN_PATH) continue;
    fs::path dir = bench.editOnce(c.inputs, c.name);
    fs::copy(dir, target / "out");
    Workplace::remove(dir);
  }
}

// "64 KB scenery: 65512 bytes, 1713 records (426 in the group): Navaids 70 (18), ..."
void printCensus(const SizeFixture& fixture) {
  bench::RecordCensus census = bench::censusOf(fixture.scenery);
  std::size_t records = 0;
  std::size_t inGroup = 0;
  std::string sections;
  for (const scenery::SectionLayout& layout : scenery::kSections) {
    auto i = static_cast<std::size_t>(layout.kind);
    records += census.records[i];
    inGroup += census.inGroup[i];
    sections += std::string(i == 0 ? "" : ", ") + layout.name + ' ' +
                std::to_string(census.records[i]) + " (" + std::to_string(census.inGroup[i]) + ')';
  }
  std::printf("%s scenery: %zu bytes, %zu records (%zu in the group): %s\n", fixture.label.c_str(),
              fixture.scenery.size(), records, inGroup, sections.c_str());
}

struct Options {
  int rounds = 101;
  fs::path dir = "/dev/shm";
  fs::path save;
  std::string only;
};

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    bool hasValue = i + 1 < argc;
    if (option == "--help" || option == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (option == "--rounds" && hasValue) {
      options.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (option == "--dir" && hasValue) {
      options.dir = argv[++i];
    } else if (option == "--only" && hasValue) {
      options.only = argv[++i];
    } else if (option == "--save" && hasValue) {
      options.save = argv[++i];
    } else {
      std::fputs(kUsage, stderr);
      std::exit(2);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parseOptions(argc, argv);
  try {
    Bench bench(options.dir);
    std::vector<SizeFixture> fixtures;
    for (auto [label, size] : {std::pair{"1 KB", 1024}, {"16 KB", 16384}, {"64 KB", 65535}})
      fixtures.push_back(makeFixture(bench, label, static_cast<std::size_t>(size)));
    // For the diff only: as many records as 64 KB holds.
    SizeFixture compact = makeFixture(bench, "64 KB compact", 65535, true);
    for (const SizeFixture& fixture : fixtures) {
      printCensus(fixture);
    }
    printCensus(compact);
    std::vector<Case> cases = makeCases(bench, fixtures, compact);
    std::erase_if(cases, [&](const Case& c) {
      return (c.name + " " + c.size).find(options.only) == std::string::npos;
    });
    if (!options.save.empty()) {
      saveOutputs(bench, cases, options.save);
      return 0;
    }
    for (int round = 0; round < options.rounds; ++round) runRound(bench, cases, round);
    printTable(cases, options.rounds);
    std::vector<std::string> sizes;
    for (const SizeFixture& fixture : fixtures) sizes.push_back(fixture.label);
    printSummary(cases, sizes);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "bench_editor: %s\n", failure.what());
    return 1;
  }
  return 0;
}
