// Descriptors 0, 1 and 2 opened on /dev/null where they are closed, before
// anything else is opened: otherwise the first file opened would become
// standard input or output, its bytes read as keys or the screen written
// into it.
#pragma once

namespace files {

// False when one of them can be neither found open nor opened.
[[nodiscard]] bool makeStandardDescriptorsValid();
// Whether makeStandardDescriptorsValid found standard output closed: what a
// program writes there would be lost.
[[nodiscard]] bool standardOutputWasClosed();

}  // namespace files
