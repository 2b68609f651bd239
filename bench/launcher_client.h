// The benchmark's side of bench_launcher: starts it once, then runs
// programs through it and reads back their time and peak memory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Outcome {
  int status = -1;
  double wallMilliseconds = 0;
  double cpuMilliseconds = 0;
  long peakKib = 0;
  long pageFaults = 0;
};

class Launcher {
 public:
  explicit Launcher(const std::string& launcherPath);
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;
  ~Launcher();

  // Runs argv[0] (a path) in `directory` with `input` on standard input and
  // standard output to `output`.
  Outcome run(const std::string& directory, const std::string& input, const std::string& output,
              const std::vector<std::string>& argv);

 private:
  std::FILE* requests_ = nullptr;
  std::FILE* answers_ = nullptr;
  int pid_ = -1;
};

}  // namespace bench
