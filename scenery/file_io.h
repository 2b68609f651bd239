// The editor's files until it writes through the file system it is given:
// an input file and an output file on the running system. The output file
// still takes its name and truncates it, and tests make chosen writes fail
// through a static hook; both go when the editor's run owns its outputs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "files/input_file.h"
#include "files/output_file.h"
#include "files/posix_file_system.h"
#include "scenery/byte_order.h"

namespace scenery {

class InputFile : public files::InputFile {
 public:
  InputFile() : files::InputFile(files::systemFileSystem()) {}
};

class OutputFile : public files::OutputFile {
 public:
  OutputFile() : files::OutputFile(files::systemFileSystem()) {}

  // Creates the file empty (an existing file is truncated).
  bool create(const std::string& name);
  bool write(Bytes data);
  bool finish();

  // Tests make chosen writes fail: the hook sees the file name and the
  // number of write() calls made on that file so far, and returns an error
  // number to fail that write with, or 0. finish() asks it with kFinishCall.
  using WriteFaultHook = std::function<int(const std::string& name, std::size_t writeIndex)>;
  static constexpr std::size_t kFinishCall = static_cast<std::size_t>(-1);
  static void setWriteFaultHookForTests(WriteFaultHook hook);

 private:
  std::size_t writeCalls_ = 0;
};

}  // namespace scenery
