#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/standard_descriptors.h"

namespace files {
namespace {

bool outputWasClosed = false;

}  // namespace

bool makeStandardDescriptorsValid() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) outputWasClosed = true;
    // The lowest free descriptor is this one, as the ones below are open.
    int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

bool standardOutputWasClosed() {
  return outputWasClosed;
}

}  // namespace files
