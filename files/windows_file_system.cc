#include "files/windows_file_system.h"

// windows.h first: bcrypt.h needs its types.
#include <windows.h>
// clang-format off
#include <bcrypt.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "files/errors.h"
#include "files/paths.h"

namespace files {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A folder is shared for reading and writing only: while it is open, no
// one can move, rename or remove it, so its path stays the one resolved.
constexpr DWORD kShareFolder = FILE_SHARE_READ | FILE_SHARE_WRITE;
// The byte the lock is taken on: Windows' locks are mandatory, so a lock
// on the file's content would block the run's own reads through another
// handle. Far past the end of any file, it blocks nothing but other locks.
constexpr std::uint64_t kLockOffset = std::uint64_t{1} << 62;
// 100-nanosecond ticks from 1601, where Windows' times count from, to 1970.
constexpr std::int64_t kTicksTo1970 = 116444736000000000;

// The error number of a Win32 error, as POSIX would give it for the same
// fault; an error without one keeps its code (kWindowsError - code), told
// in Windows' words.
int errorNumber(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DELETE_PENDING:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_PRIVILEGE_NOT_HELD:
      return EPERM;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_NEGATIVE_SEEK:
    case ERROR_NOT_A_REPARSE_POINT:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return ENAMETOOLONG;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return ENOTSUP;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
      return EIO;
    default:
      return kWindowsError - static_cast<int>(code & 0xFFFF);
  }
}

int lastError() {
  return errorNumber(GetLastError());
}

// UTF-8, as the programs keep names, to UTF-16, as Windows takes them.
int widened(std::string_view text, std::wstring& into) {
  into.clear();
  if (text.empty()) return 0;
  int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return EILSEQ;
  into.resize(static_cast<std::size_t>(size));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      into.data(), size);
  return 0;
}

std::string narrowed(std::wstring_view text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string into(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), into.data(), size,
                      nullptr, nullptr);
  return into;
}

HANDLE handleOf(int fd) {
  if (fd < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool isValid(HANDLE handle) {
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         reinterpret_cast<std::intptr_t>(handle) != -2;
}

// A descriptor for a handle; the handle is closed when none can be had.
int adopt(HANDLE handle, int& fd) {
  fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
  if (fd >= 0) return 0;
  CloseHandle(handle);
  return EMFILE;
}

// The path the system gives for an open file or folder now, in its long
// form ("\\?\C:\...", "\\?\UNC\server\share\...").
int finalPath(HANDLE handle, std::string& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return lastError();
    if (length < buffer.size()) {
      buffer.resize(length);
      path = narrowed(buffer);
      return 0;
    }
    buffer.resize(length);  // the size asked for, its terminating null included
  }
}

// A long path in the form users know, where it is short enough for it.
std::string shownPath(const std::string& path) {
  if (path.size() >= MAX_PATH) return path;
  if (path.starts_with("\\\\?\\UNC\\")) return "\\\\" + path.substr(8);
  if (path.starts_with("\\\\?\\")) return path.substr(4);
  return path;
}

struct Identity {
  DWORD volume = 0;
  std::uint64_t index = 0;
  bool operator==(const Identity&) const = default;
};

int identityOf(HANDLE handle, Identity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return lastError();
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return 0;
}

// 0 when no component of the name (its root apart) is a device's name.
int checkNoDeviceName(std::string_view name) {
  std::size_t at = rootLength(name);
  while (at < name.size()) {
    std::size_t end = name.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = name.size();
    if (isDeviceName(name.substr(at, end - at))) return kDeviceName;
    at = end + 1;
  }
  return 0;
}

// `name` followed from `base`, a long path, as Win32 reads a name: the long
// form takes it literally, so "." is skipped, ".." goes back to the
// component before (never above the root), and the dots and spaces that
// end a component go ("TOWN." is TOWN), lest a file be made that no
// other program could open.
std::string joined(std::string base, std::string_view name) {
  std::size_t root = rootLength(base);
  std::size_t at = 0;
  while (at <= name.size()) {
    std::size_t end = name.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = name.size();
    std::string_view component = name.substr(at, end - at);
    at = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      std::size_t separator = base.find_last_of('\\');
      base.resize(separator == std::string::npos || separator < root ? root : separator);
      continue;
    }
    std::size_t kept = component.find_last_not_of(". ");
    if (kept != std::string_view::npos) component = component.substr(0, kept + 1);
    if (!base.ends_with('\\')) base += '\\';
    base += component;
  }
  return base;
}

// A name too long for the short form made whole in the long form
// ("\\?\C:\...", "\\?\UNC\server\share\..."), as Win32 would read it
// otherwise; a shorter name stays as it is.
int longFormWhereNeeded(std::wstring& path) {
  // Room for a file's name in a folder of the name (the folder limit).
  constexpr std::size_t kShortFormLimit = MAX_PATH - 12;
  if (path.size() < kShortFormLimit || path.starts_with(L"\\\\?\\")) return 0;
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return lastError();
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return size == 0 ? lastError() : ENAMETOOLONG;
  full.resize(size);
  if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\"))
    path = full;
  else if (full.starts_with(L"\\\\"))
    path = L"\\\\?\\UNC\\" + full.substr(2);
  else
    path = L"\\\\?\\" + full;
  return 0;
}

// The path of an entry: the name as it stands in the working directory,
// or under the path of the folder open at its descriptor, once that path
// is seen to lead to that folder still.
int resolve(const Entry& entry, std::wstring& path) {
  if (int error = checkNoDeviceName(entry.name)) return error;
  if (entry.directory == kWorkingDirectory) {
    if (int error = widened(entry.name, path)) return error;
    return longFormWhereNeeded(path);
  }
  HANDLE folder = handleOf(entry.directory);
  if (!isValid(folder)) return EBADF;
  std::string base;
  if (int error = finalPath(folder, base)) return error;
  if (int error = widened(base, path)) return error;
  HANDLE there = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (there == INVALID_HANDLE_VALUE) return kFolderReplaced;
  Identity opened;
  Identity found;
  int error = identityOf(folder, opened);
  if (error == 0) error = identityOf(there, found);
  CloseHandle(there);
  if (error != 0) return error;
  if (!(opened == found)) return kFolderReplaced;
  return widened(joined(base, entry.name), path);
}

int openHandle(const Entry& entry, DWORD access, DWORD share, DWORD disposition, DWORD flags,
               HANDLE& handle) {
  handle = INVALID_HANDLE_VALUE;
  std::wstring path;
  if (int error = resolve(entry, path)) return error;
  handle = CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  return handle == INVALID_HANDLE_VALUE ? lastError() : 0;
}

std::int64_t nanoseconds(std::int64_t ticks) {
  return (ticks - kTicksTo1970) * 100;
}

std::int64_t ticksOf(const FILETIME& time) {
  return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

// Whether a reparse point is a link to follow: a symbolic link or a
// junction. Other reparse points (deduplicated or cloud files) are files.
bool isLink(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return false;
  return tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT;
}

int statusOf(HANDLE handle, FileStatus& into) {
  into = FileStatus{};
  DWORD kind = GetFileType(handle);
  if (kind == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return lastError();
  if (kind != FILE_TYPE_DISK) {  // a console, a pipe, a device
    into.type = FileType::Other;
    into.permissions = 0666;
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return lastError();
  into.device = info.dwVolumeSerialNumber;
  into.fileId = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  into.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  into.modifiedNanoseconds = nanoseconds(ticksOf(info.ftLastWriteTime));
  FILE_BASIC_INFO basic{};
  into.changedNanoseconds =
      GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
          ? nanoseconds(basic.ChangeTime.QuadPart)
          : into.modifiedNanoseconds;
  DWORD attributes = info.dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && isLink(handle)) {
    into.type = FileType::SymbolicLink;
    into.permissions = 0777;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    into.type = FileType::Directory;
    into.permissions = 0777;
  } else {
    into.type = FileType::Regular;
    into.permissions = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  }
  return 0;
}

bool isDirectory(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The attributes of a file, through its handle, the others kept.
int setAttributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO basic{};  // times of 0 are left as they are
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) ? 0 : lastError();
}

// Removes a read-only file, as POSIX lets a name go whatever its file's
// mode: the attribute is cleared, the file marked for deletion, and the
// attribute set again for any other name the file has.
int unlinkReadOnly(const std::wstring& path) {
  HANDLE handle = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                              kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  FILE_BASIC_INFO basic{};
  int error = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
                  ? setAttributes(handle, basic.FileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY})
                  : lastError();
  if (error == 0) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
      error = lastError();
    // Best effort: the attribute matters only to another name of the file.
    ignoreError(setAttributes(handle, basic.FileAttributes));
  }
  CloseHandle(handle);
  return error;
}

// Whether `attributes`, as GetFileAttributesW gave them, are a folder's.
bool isFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

int WindowsFileSystem::openForReading(const Entry& path, int& fd) {
  fd = -1;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Backup semantics open a folder too, which the caller then finds to be
  // one, as on POSIX.
  if (int error = openHandle(path, GENERIC_READ, kShareAll, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, handle))
    return error;
  return adopt(handle, fd);
}

int WindowsFileSystem::createExclusive(const Entry& path, Permissions mode, int& fd) {
  fd = -1;
  DWORD attributes = (mode & 0200) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // CREATE_NEW fails on any name that exists, a link to nowhere included.
  if (int error =
          openHandle(path, GENERIC_READ | GENERIC_WRITE, kShareAll, CREATE_NEW, attributes, handle))
    return error;
  return adopt(handle, fd);
}

int WindowsFileSystem::createUnnamed(const Entry& /*target*/, Permissions /*mode*/, int& fd) {
  fd = -1;
  return ENOTSUP;
}

int WindowsFileSystem::openDirectory(const Entry& path, int& fd) {
  fd = -1;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Opened for writing where it may be, so that its entries can be
  // flushed; for reading only in a folder this process may not write in.
  int error = openHandle(path, GENERIC_READ | GENERIC_WRITE, kShareFolder, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, handle);
  if (error == EACCES || error == EROFS)
    error = openHandle(path, GENERIC_READ, kShareFolder, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                       handle);
  if (error != 0) return error;
  if (!isDirectory(handle)) {
    CloseHandle(handle);
    return ENOTDIR;
  }
  return adopt(handle, fd);
}

int WindowsFileSystem::read(int fd, MutableBytes into, std::size_t& done) {
  done = 0;
  HANDLE handle = handleOf(fd);
  if (!isValid(handle)) return EBADF;
  DWORD size = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
  DWORD got = 0;
  if (!ReadFile(handle, into.data(), size, &got, nullptr)) {
    DWORD code = GetLastError();
    // The writer of a pipe gone is its end, as on POSIX.
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return 0;
    return errorNumber(code);
  }
  done = got;
  return 0;
}

int WindowsFileSystem::write(int fd, Bytes data, std::size_t& done) {
  done = 0;
  HANDLE handle = handleOf(fd);
  if (!isValid(handle)) return EBADF;
  DWORD size = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
  DWORD put = 0;
  if (!WriteFile(handle, data.data(), size, &put, nullptr)) return lastError();
  done = put;
  return 0;
}

int WindowsFileSystem::seek(int fd, std::uint64_t offset) {
  HANDLE handle = handleOf(fd);
  if (!isValid(handle)) return EBADF;
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())) return EINVAL;
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) ? 0 : lastError();
}

int WindowsFileSystem::sync(int fd) {
  HANDLE handle = handleOf(fd);
  if (!isValid(handle)) return EBADF;
  if (FlushFileBuffers(handle)) return 0;
  DWORD code = GetLastError();
  // A folder open for reading only, or one whose file system cannot flush
  // a folder, has nothing this process could force out.
  if (isDirectory(handle) && (code == ERROR_ACCESS_DENIED || code == ERROR_INVALID_FUNCTION ||
                              code == ERROR_INVALID_HANDLE || code == ERROR_NOT_SUPPORTED))
    return 0;
  // A console or a pipe, as fsync says of them.
  if (GetFileType(handle) != FILE_TYPE_DISK) return EINVAL;
  return errorNumber(code);
}

int WindowsFileSystem::close(int fd) {
  if (!isValid(handleOf(fd))) return EBADF;
  return ::_close(fd) == 0 ? 0 : errno;
}

int WindowsFileSystem::duplicate(int fd, int& copy) {
  copy = -1;
  HANDLE handle = handleOf(fd);
  if (!isValid(handle)) return EBADF;
  HANDLE second = INVALID_HANDLE_VALUE;
  // The same open file: its position and its lock.
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &second, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    return lastError();
  return adopt(second, copy);
}

int WindowsFileSystem::status(int fd, FileStatus& into) {
  HANDLE handle = handleOf(fd);
  if (!isValid(handle)) return EBADF;
  return statusOf(handle, into);
}

int WindowsFileSystem::linkStatus(const Entry& path, FileStatus& into) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (int error = openHandle(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, handle))
    return error;
  int error = statusOf(handle, into);
  CloseHandle(handle);
  return error;
}

int WindowsFileSystem::readLink(const Entry& path, std::string& target) {
  FileStatus status;
  if (int error = linkStatus(path, status)) return error;
  if (!status.isSymbolicLink()) return EINVAL;
  // The target as the system finds it when following the link: a whole
  // path, which the callers take as it stands.
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (int error = openHandle(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, handle))
    return error;
  std::string found;
  int error = finalPath(handle, found);
  CloseHandle(handle);
  if (error == 0) target = shownPath(found);
  return error;
}

int WindowsFileSystem::rename(const Entry& from, const Entry& to) {
  std::wstring source;
  std::wstring destination;
  if (int error = resolve(from, source)) return error;
  if (int error = resolve(to, destination)) return error;
  if (MoveFileExW(source.c_str(), destination.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  DWORD code = GetLastError();
  // A file held open elsewhere (the scenery, locked by this run) may not be
  // replaced by a move, but may be by ReplaceFileW, which leaves both
  // names as they were when it fails. Never a link: ReplaceFileW would
  // write through it.
  DWORD attributes = GetFileAttributesW(destination.c_str());
  constexpr DWORD kNotReplaced =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT;
  bool fileThere = attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotReplaced) == 0;
  if ((code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) && fileThere &&
      ReplaceFileW(destination.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr))
    return 0;
  // A folder at the target: POSIX says so, Windows only denies access.
  if (code == ERROR_ACCESS_DENIED && isFolder(attributes)) return EISDIR;
  return errorNumber(code);
}

int WindowsFileSystem::exchange(const Entry& /*first*/, const Entry& /*second*/) {
  return ENOSYS;
}

int WindowsFileSystem::link(const Entry& from, const Entry& to) {
  std::wstring source;
  std::wstring destination;
  if (int error = resolve(from, source)) return error;
  if (int error = resolve(to, destination)) return error;
  if (CreateHardLinkW(destination.c_str(), source.c_str(), nullptr)) return 0;
  // A file system without hard links (FAT, exFAT) refuses the call itself.
  DWORD code = GetLastError();
  // A folder has no second name: POSIX says EPERM, Windows denies access.
  if (code == ERROR_ACCESS_DENIED && isFolder(GetFileAttributesW(source.c_str()))) return EPERM;
  return errorNumber(code);
}

int WindowsFileSystem::unlink(const Entry& path) {
  std::wstring name;
  if (int error = resolve(path, name)) return error;
  if (DeleteFileW(name.c_str())) return 0;
  DWORD code = GetLastError();
  if (code != ERROR_ACCESS_DENIED) return errorNumber(code);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (isFolder(attributes)) return EISDIR;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return unlinkReadOnly(name);
  return EACCES;
}

int WindowsFileSystem::linkOpenFile(int /*fd*/, const Entry& /*to*/) {
  return ENOSYS;
}

int WindowsFileSystem::listNames(const Entry& directory, std::vector<std::string>& names) {
  names.clear();
  std::wstring path;
  if (int error = resolve(directory, path)) return error;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/' && path.back() != L':')
    path += L'\\';
  path += L'*';
  WIN32_FIND_DATAW found{};
  HANDLE listing = FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                    nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (listing == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? 0 : errorNumber(code);
  }
  int error = 0;
  do {
    std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(narrowed(name));
  } while (FindNextFileW(listing, &found));
  if (GetLastError() != ERROR_NO_MORE_FILES) error = lastError();
  FindClose(listing);
  return error;
}

int WindowsFileSystem::checkWritable(const Entry& directory) {
  std::wstring path;
  if (int error = resolve(directory, path)) return error;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;
  // Best effort: whether the folder's access list lets this process add a
  // file; a read-only volume says so too.
  HANDLE handle = CreateFileW(path.c_str(), FILE_ADD_FILE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  CloseHandle(handle);
  return 0;
}

Permissions WindowsFileSystem::newFilePermissions() {
  return 0666;
}

int WindowsFileSystem::lock(int fd) {
  HANDLE handle = handleOf(fd);
  if (!isValid(handle)) return EBADF;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kLockOffset & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
    return 0;
  DWORD code = GetLastError();
  return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? EWOULDBLOCK : errorNumber(code);
}

int WindowsFileSystem::changeMode(int fd, Permissions mode) {
  HANDLE handle = handleOf(fd);
  if (!isValid(handle)) return EBADF;
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
    return lastError();
  DWORD attributes = basic.FileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
  if ((mode & 0200) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  if (attributes == basic.FileAttributes) return 0;
  return setAttributes(handle, attributes);
}

int WindowsFileSystem::changeOwner(int /*fd*/, std::optional<UserId> /*user*/,
                                   std::optional<GroupId> /*group*/) {
  return 0;  // no owners to give: a new file is the user's
}

int WindowsFileSystem::randomBytes(MutableBytes into) {
  // At most a ULONG at a time.
  for (std::size_t done = 0; done < into.size();) {
    ULONG size = static_cast<ULONG>(std::min<std::size_t>(into.size() - done, 1u << 20));
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, into.data() + done, size, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      return EIO;
    done += size;
  }
  return 0;
}

FileSystem& systemFileSystem() {
  static WindowsFileSystem system;
  return system;
}

}  // namespace files
