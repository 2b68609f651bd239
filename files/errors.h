// Error numbers of these files: the system's, and a few of our own below
// zero for what the system has no number for.
#pragma once

#include <string>

namespace files {

// An open found something other than a regular file (a FIFO, a device, a
// socket); a directory is EISDIR.
constexpr int kNotRegularFile = -1;
// The name led to another file each time it was opened and locked.
constexpr int kKeptChanging = -2;
// The file is not the one read: replaced, written or resized since.
constexpr int kChangedSinceRead = -3;
// A folder's path no longer leads to the directory the run opened.
constexpr int kFolderReplaced = -4;
// A name that Windows takes for a device (CON, NUL, COM1...), never a file.
constexpr int kDeviceName = -5;
// A Windows error with no error number of its own: kWindowsError - code,
// told in the system's words.
constexpr int kWindowsError = -0x10000;

// The system's text for an error number, or ours for the numbers above.
std::string errorText(int error);

// Marks a call whose failure is left alone on purpose, with the reason
// said where it is made: a close of a file only read, the removal of what
// a failed step leaves behind. Takes an error number or a success flag.
template <typename Result>
constexpr void ignoreError(Result /*result*/) {}

}  // namespace files
