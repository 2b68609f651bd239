// Opens the scenery files SCNLIST is given. A name is opened without
// waiting, so that a FIFO without a writer or a device never holds the
// lister, and only a regular file is read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace lister {

// The regular file `name`, open for reading, and its size as the system
// tells it; nothing, with `error` set, when it cannot be opened or is not
// a regular file.
std::FILE* openSourceFile(const std::string& name, std::uint64_t& size, int& error);

// The text for an error of openSourceFile: the system's for its numbers,
// "Is a directory" and "Not a regular file" for the files refused.
std::string sourceErrorText(int error);

}  // namespace lister
