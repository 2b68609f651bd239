/*
 * Opens a regular file through the files layer and wraps its descriptor in a stdio stream;
 * failures come back as error numbers, which sourceErrorText puts into words.
 */
#include "lister/source_file.h"

#include <cerrno>

#include "files/errors.h"
#include "files/input_file.h"
#include "files/system_file_system.h"

namespace lister {

std::FILE* openSourceFile(const std::string& name, std::uint64_t& size, int& error) {
  files::FileSystem& system = files::systemFileSystem();
  int fd = -1;
  files::FileStatus status;
  error = files::openRegularFile(system, name, fd, status);
  if (error != 0) return nullptr;
  std::FILE* in = fdopen(fd, "rb");
  if (in == nullptr) {
    // Taken before the close below, which may overwrite errno.
    error = errno;
    // Closing a descriptor only read from loses nothing: best effort.
    files::ignoreError(system.close(fd));
    return nullptr;
  }
  size = status.size;
  return in;
}

std::string sourceErrorText(int error) {
  return files::errorText(error);
}

}  // namespace lister
