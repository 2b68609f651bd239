#include "files/errors.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace files {
namespace {

#ifdef _WIN32
// The C runtime of Windows has no text, or a text of its own, for many of
// the numbers the file layer gives: the same words as on Linux, so that a
// message reads the same on both.
struct ErrorWords {
  int error;
  const char* text;
};

constexpr ErrorWords kErrorWords[] = {
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EIO, "Input/output error"},
    {EBADF, "Bad file descriptor"},
    {EAGAIN, "Resource temporarily unavailable"},
    {EWOULDBLOCK, "Resource temporarily unavailable"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EBUSY, "Device or resource busy"},
    {EEXIST, "File exists"},
    {EXDEV, "Invalid cross-device link"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {EMFILE, "Too many open files"},
    {EFBIG, "File too large"},
    {ENOSPC, "No space left on device"},
    {EROFS, "Read-only file system"},
    {EMLINK, "Too many links"},
    {EPIPE, "Broken pipe"},
    {ENAMETOOLONG, "File name too long"},
    {ENOSYS, "Function not implemented"},
    {ENOTEMPTY, "Directory not empty"},
    {ELOOP, "Too many levels of symbolic links"},
    {EILSEQ, "Invalid or incomplete multibyte or wide character"},
    {ENOTSUP, "Operation not supported"},
    {EOPNOTSUPP, "Operation not supported"},
    {ETIMEDOUT, "Connection timed out"},
};

// The system's own words for a Windows error, without the final period
// and line end that the messages around it do not expect.
std::string windowsErrorText(unsigned long code) {
  wchar_t* words = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::string text;
  if (length > 0) {
    int size = WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), nullptr, 0, nullptr,
                                   nullptr);
    text.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), text.data(), size, nullptr,
                        nullptr);
  }
  LocalFree(words);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' '))
    text.pop_back();
  return text.empty() ? "Windows error " + std::to_string(code) : text;
}
#endif

std::string systemErrorText(int error) {
#ifdef _WIN32
  if (error <= kWindowsError)
    return windowsErrorText(static_cast<unsigned long>(kWindowsError - error));
  for (const ErrorWords& words : kErrorWords)
    if (words.error == error) return words.text;
#endif
  return std::strerror(error);
}

}  // namespace

std::string errorText(int error) {
  switch (error) {
    case kNotRegularFile:
      return "Not a regular file";
    case kKeptChanging:
      return "The file was replaced while it was being opened";
    case kChangedSinceRead:
      return "The file has changed since it was read";
    case kFolderReplaced:
      return "The folder was moved or replaced during the run";
    case kDeviceName:
      return "The name of a device on Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9)";
    default:
      return systemErrorText(error);
  }
}

}  // namespace files
