#include "files/errors.h"

#include <cstring>

namespace files {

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
    default:
      return std::strerror(error);
  }
}

}  // namespace files
