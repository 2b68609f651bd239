/*
 * Adds to the shared output file a hook that can make a chosen write, or the finish, fail. The
 * hook is one for all output files, while each file counts its own writes from its last create.
 */
#include "scenery/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace scenery {
namespace {

OutputFile::WriteFaultHook& writeFaultHook() {
  static OutputFile::WriteFaultHook hook;
  return hook;
}

}  // namespace

void OutputFile::setWriteFaultHookForTests(WriteFaultHook hook) {
  writeFaultHook() = std::move(hook);
}

bool OutputFile::create(const std::string& name) {
  writeCalls_ = 0;
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // Saved at once, since attach may change errno.
  int error = errno;
  attach(fd, name);
  return fd >= 0 || fail(error);
}

bool OutputFile::write(Bytes data) {
  // Counted even when the write fails, so the hook's index numbers calls, not successes.
  std::size_t call = writeCalls_++;
  if (isOpen() && lastError() == 0 && writeFaultHook()) {
    if (int injected = writeFaultHook()(name(), call)) return fail(injected);
  }
  return files::OutputFile::write(data);
}

bool OutputFile::finish() {
  if (isOpen() && lastError() == 0 && writeFaultHook()) {
    if (int injected = writeFaultHook()(name(), kFinishCall)) fail(injected);
  }
  return files::OutputFile::finish();
}

}  // namespace scenery
