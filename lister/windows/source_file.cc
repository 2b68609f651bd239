// The lister's sources on Windows, until files/ has a Windows file system:
// opened with the C runtime, in binary mode, and read only when they are
// regular files (not a directory, NUL, CON or a pipe).
#include "lister/source_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "files/errors.h"

namespace lister {

namespace {

// 0 for a regular file, else EISDIR or files::kNotRegularFile.
int regularFileError(unsigned short mode) {
  if ((mode & _S_IFMT) == _S_IFDIR) return EISDIR;
  if ((mode & _S_IFMT) != _S_IFREG) return files::kNotRegularFile;
  return 0;
}

}  // namespace

std::FILE* openSourceFile(const std::string& name, std::uint64_t& size, int& error) {
  std::FILE* in = std::fopen(name.c_str(), "rb");
  if (in == nullptr) {
    error = errno;
    // The C runtime refuses to open a directory with EACCES; say what it is.
    struct _stat64 named;
    if (_stat64(name.c_str(), &named) == 0 && regularFileError(named.st_mode) == EISDIR)
      error = EISDIR;
    return nullptr;
  }
  struct _stat64 opened;
  error = _fstat64(_fileno(in), &opened) == 0 ? regularFileError(opened.st_mode) : errno;
  if (error != 0) {
    // Only opened, never read: a failed close loses nothing.
    static_cast<void>(std::fclose(in));
    return nullptr;
  }
  size = static_cast<std::uint64_t>(opened.st_size);
  return in;
}

std::string sourceErrorText(int error) {
  return files::errorText(error);
}

}  // namespace lister
