// SCNLIST: lists a scenery file as text on standard output.
//
//   SCNLIST [FILE]
//
// Without FILE the name is asked for on standard error and read from
// standard input.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "lister/file_name.h"
#include "lister/scenery_lister.h"
#include "version.h"

namespace {

constexpr char kUsage[] =
    "Usage: SCNLIST [FILE]\n"
    "List a scenery file as text: its description, centre and boundary and,\n"
    "section by section, every record's number, position and kind.\n"
    "\n"
    "FILE is cut to its first 12 characters, and \".SC1\" is added when it\n"
    "holds no '.'. Without FILE the name is asked for on standard error and\n"
    "read from standard input.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 after a complete listing; 1 when the file cannot be\n"
    "opened or its header read, when a section is damaged (the other sections\n"
    "are still listed), or when the listing cannot be written.\n";

// A listing to a file or a pipe is written in large blocks.
char outputBuffer[1 << 16];

void bufferRedirectedOutput() {
  // setvbuf fails only for a bad mode or size; standard output then keeps
  // its default buffering, which works as well, only slower.
  if (!isatty(STDOUT_FILENO)) std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
}

// Flushes and closes standard output: a listing that did not reach its
// file (a full disk, /dev/full) ends with status 1.
int finishOutput(int status) {
  errno = 0;
  bool flushed = std::fflush(stdout) == 0;
  int cause = errno;
  if (!flushed || std::ferror(stdout)) {
    // A write that failed before the flush may have left no cause behind.
    std::fprintf(stderr, "SCNLIST: cannot write the listing: %s\n",
                 cause != 0 ? std::strerror(cause) : "write error");
    std::fclose(stdout);
    return lister::kExitFailure;
  }
  if (std::fclose(stdout) != 0) {
    std::fprintf(stderr, "SCNLIST: cannot close standard output: %s\n", std::strerror(errno));
    return lister::kExitFailure;
  }
  return status;
}

// Asks for the name and reads one word of at most 12 characters; false at
// the end of standard input.
bool readTypedName(char (&word)[lister::kTypedNameMax + 1]) {
  std::fputs("\nEnter Scenery file name:", stderr);
  static_assert(lister::kTypedNameMax == 12, "the scanf width below");
  return std::scanf("%12s", word) == 1;
}

int listNamed(std::string_view typed) {
  lister::SceneryFileName name(typed);
  lister::DescriptionBytes description = isatty(STDOUT_FILENO)
                                             ? lister::DescriptionBytes::EscapeControls
                                             : lister::DescriptionBytes::Exact;
  return lister::listScenery(name.c_str(), stdout, stderr, description);
}

}  // namespace

int main(int argc, char** argv) {
  bufferRedirectedOutput();
  if (argc < 2) {
    char word[lister::kTypedNameMax + 1] = {};
    if (!readTypedName(word)) {
      std::fputs("\nSCNLIST: no scenery file name given (end of input)\n", stderr);
      return finishOutput(lister::kExitFailure);
    }
    return finishOutput(listNamed(word));
  }
  std::string_view argument = argv[1];
  if (argument == "--help" || argument == "-h") {
    std::fputs(kUsage, stdout);
    return finishOutput(lister::kExitSuccess);
  }
  if (argument == "--version") {
    std::printf("SCNLIST %s\n%s\n", project::kVersion, project::kLicenceNotice);
    return finishOutput(lister::kExitSuccess);
  }
  return finishOutput(listNamed(argument));
}
