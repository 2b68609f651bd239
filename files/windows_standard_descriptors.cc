#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "files/standard_descriptors.h"

namespace files {
namespace {

bool outputWasClosed = false;

}  // namespace

bool makeStandardDescriptorsValid() {
  for (int fd = 0; fd <= 2; ++fd) {
    // A program started without a console or redirection has no handle
    // behind the C runtime's standard descriptors.
    auto handle = _get_osfhandle(fd);
    if (handle != -1 && handle != -2) continue;
    if (fd == 1) outputWasClosed = true;
    // The lowest free descriptor is this one, as the ones below are open.
    int opened = ::_open("NUL", _O_RDWR | _O_BINARY);
    if (opened != fd) {
      if (opened >= 0) ::_close(opened);
      return false;
    }
  }
  return true;
}

bool standardOutputWasClosed() {
  return outputWasClosed;
}

}  // namespace files
