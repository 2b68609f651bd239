// A KELDRIN run kept waiting for its keys: its standard input a pipe the
// test writes to when it likes, its screen and errors collected in a file,
// so that a second run can start while the first waits at a question.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace files::testing {

class HeldRun {
 public:
  HeldRun(const std::filesystem::path& directory, const std::vector<std::string>& arguments);
  ~HeldRun();
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;

  void send(const std::string& keys);
  // Waits until the screen shows `text`, at most 20 seconds; false if not.
  bool waitForScreen(const std::string& text);
  // Ends the input and waits for the end: the exit status, or -1.
  int finish();
  std::string screen() const;

 private:
  std::filesystem::path output_;
  pid_t pid_ = -1;
  int keys_ = -1;
};

}  // namespace files::testing
