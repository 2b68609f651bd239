// The file system of the platform the programs run on: the POSIX one or
// the Windows one, as the build chose.
#pragma once

#include "files/file_system.h"

namespace files {

// The one instance the programs pass down.
FileSystem& systemFileSystem();

}  // namespace files
