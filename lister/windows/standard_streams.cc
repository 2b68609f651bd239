// The standard streams on Windows: binary, so that listings, JSON and SVG
// end their lines with LF as on Linux, and standard input's bytes are read
// as they are; the console's output code page UTF-8, so that names beyond
// ASCII show as they are, and given back at exit.
#include "lister/standard_streams.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace lister {
namespace {

UINT foundOutputCodePage = 0;

void restoreOutputCodePage() {
  if (foundOutputCodePage != 0) static_cast<void>(SetConsoleOutputCP(foundOutputCodePage));
}

std::string utf8Of(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string converted(static_cast<std::size_t>(size), '\0');
  static_cast<void>(
      WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr));
  converted.pop_back();  // the terminating NUL
  return converted;
}

}  // namespace

void useBinaryStandardStreams() {
  // _setmode fails only for a descriptor that is not open; a stream that
  // is not there is never written.
  for (std::FILE* stream : {stdin, stdout, stderr})
    static_cast<void>(_setmode(_fileno(stream), _O_BINARY));
  const UINT found = GetConsoleOutputCP();
  if (found != 0 && found != CP_UTF8 && SetConsoleOutputCP(CP_UTF8) != 0) {
    foundOutputCodePage = found;
    static_cast<void>(std::atexit(restoreOutputCodePage));
  }
}

// The narrow argv has every character beyond the code page replaced.
std::vector<std::string> programArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> converted;
  for (int i = 0; i < count; ++i) converted.push_back(utf8Of(wide[i]));
  static_cast<void>(LocalFree(wide));
  return converted;
}

// Windows has no fmemopen, and its C runtime's tmpfile() makes the file in
// the drive's root, where an ordinary user may not write: the bytes go to a
// file of the user's temporary folder instead, opened by this process alone
// and removed by the system when it is closed.
std::FILE* openBytesAsFile(std::vector<std::uint8_t>& bytes) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD folderLength = GetTempPathW(MAX_PATH + 1, folder);
  wchar_t name[MAX_PATH];
  if (folderLength == 0 || folderLength > MAX_PATH ||
      GetTempFileNameW(folder, L"scn", 0, name) == 0) {
    errno = EACCES;
    return nullptr;
  }
  // GetTempFileNameW made the file empty; it is opened again, unshared,
  // to be deleted on close.
  HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, TRUNCATE_EXISTING,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    static_cast<void>(DeleteFileW(name));
    errno = EACCES;
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd == -1) {
    static_cast<void>(CloseHandle(handle));  // deletes the file
    return nullptr;
  }
  std::FILE* in = _fdopen(fd, "w+b");
  if (in == nullptr) {
    static_cast<void>(_close(fd));  // deletes the file
    return nullptr;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), in) != bytes.size() || std::fflush(in) != 0 ||
      std::fseek(in, 0, SEEK_SET) != 0) {
    static_cast<void>(std::fclose(in));  // deletes the file
    return nullptr;
  }
  return in;
}

}  // namespace lister
