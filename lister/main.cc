// SCNLIST: lists scenery files as text on standard output.
//
//   SCNLIST [OPTION]... [FILE]...
//
// Without FILE the name is asked for on standard error and read from
// standard input.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/options.h"
#include "lister/check_report.h"
#include "lister/diff_run.h"
#include "lister/inspected_scenery.h"
#include "lister/json_output.h"
#include "lister/json_writer.h"
#include "lister/options.h"
#include "lister/scenery_lister.h"
#include "lister/source_file.h"
#include "lister/standard_streams.h"
#include "lister/svg_scenery.h"
#include "scenery/file_names.h"
#include "scenery/shown_text.h"
#include "version.h"

namespace {

constexpr char kUsage[] =
    "Usage: SCNLIST [OPTION]... [FILE]...\n"
    "  or:  SCNLIST --diff [--json|--svg] OLD NEW\n"
    "List scenery files as text: the description, centre and boundary and,\n"
    "section by section, every record's number, position and kind.\n"
    "\n"
    "Each FILE is taken whole, and \".SC1\" is added when its last path\n"
    "component holds no '.'. Several files are handled one after another.\n"
    "A FILE of \"-\" is standard input, named \"-\" in the output.\n"
    "Without FILE the name is asked for on standard error and read from\n"
    "standard input.\n"
    "\n"
    "      --check    report the file's structural problems, with their byte\n"
    "                 offsets, and the group each editor operation would take\n"
    "      --json     write the listing as one JSON document per file, one a line\n"
    "      --svg      write a map of the scenery as one SVG picture instead\n"
    "      --diff     tell what changed from OLD to NEW: in words, with --json\n"
    "                 as one JSON document, with --svg as the map of NEW\n"
    "      --rectangle=U1:V1,U2:V2, --from=U:V, --to=U:V, --key-point=U:V\n"
    "                 with --check, --json or --svg: the group given as numbers,\n"
    "                 as KELDRIN takes them (see KELDRIN --help); no marker is\n"
    "                 looked for\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "      --         end the options: every later argument is a FILE\n"
    "\n"
    "Exit status: 0 after a complete listing of every file; 1 when a file\n"
    "cannot be opened or its header read, when a section is damaged (the\n"
    "other sections are still listed), or when the listing cannot be\n"
    "written; with --check or --json, 1 also when a file has a structural\n"
    "problem; 2 for a usage error. With --diff: 0 when the two files hold\n"
    "the same scenery, 1 when they differ, 2 when a file cannot be read or\n"
    "is damaged.\n";

// A listing to a file or a pipe is written in large blocks.
char outputBuffer[1 << 16];

void bufferRedirectedOutput() {
  // setvbuf fails only for a bad mode or size; standard output then keeps
  // its default buffering, which works as well, only slower.
  if (!isatty(STDOUT_FILENO)) std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
}

// Flushes and closes standard output: a listing (or `what` else it holds)
// that did not reach its file (a full disk, /dev/full) ends with status
// `failed`.
int finishOutput(int status, const char* what = "the listing", int failed = lister::kExitFailure) {
  errno = 0;
  bool flushed = std::fflush(stdout) == 0;
  int cause = errno;
  if (!flushed || std::ferror(stdout)) {
    // A write that failed before the flush may have left no cause behind.
    std::fprintf(stderr, "SCNLIST: cannot write %s: %s\n", what,
                 cause != 0 ? std::strerror(cause) : "write error");
    std::fclose(stdout);
    return failed;
  }
  if (std::fclose(stdout) != 0) {
    std::fprintf(stderr, "SCNLIST: cannot close standard output: %s\n", std::strerror(errno));
    return failed;
  }
  return status;
}

// Asks for the name and reads one whitespace-delimited word of any length;
// false at the end of standard input before a word.
bool readTypedName(std::string& word) {
  std::fputs("\nEnter Scenery file name:", stderr);
  int c;
  while ((c = std::getchar()) != EOF && std::isspace(c)) {
  }
  for (; c != EOF && !std::isspace(c); c = std::getchar()) word.push_back(static_cast<char>(c));
  return !word.empty();
}

// "-" names standard input, whatever it is: a pipe, a file, a terminal.
constexpr std::string_view kStandardInput = "-";

// Standard input read whole, since the listing seeks and a pipe cannot;
// nothing, with the cause set and said on standard error, when it cannot
// be read.
std::optional<std::vector<std::uint8_t>> readStandardInput(int& cause) {
  std::optional<std::vector<std::uint8_t>> bytes = lister::readSceneryStream(stdin, cause);
  if (bytes) return bytes;
  std::fflush(stdout);
  std::fprintf(stderr, "SCNLIST: -: cannot read standard input: %s\n", std::strerror(cause));
  return std::nullopt;
}

lister::DescriptionBytes descriptionBytes() {
  return isatty(STDOUT_FILENO) ? lister::DescriptionBytes::EscapeControls
                               : lister::DescriptionBytes::Exact;
}

int listStandardInput() {
  int cause = 0;
  std::optional<std::vector<std::uint8_t>> bytes = readStandardInput(cause);
  if (!bytes) return lister::kExitFailure;
  std::FILE* in = lister::openBytesAsFile(*bytes);
  if (in == nullptr) {
    std::fprintf(stderr, "SCNLIST: -: cannot read standard input: %s\n", std::strerror(errno));
    return lister::kExitFailure;
  }
  return lister::listOpenScenery("-", in, stdout, stderr, descriptionBytes());
}

int listNamed(std::string_view typed) {
  if (typed == kStandardInput) return listStandardInput();
  std::string name = scenery::sceneryFileName(typed);
  return lister::listScenery(name.c_str(), stdout, stderr, descriptionBytes());
}

int usageError(const std::string& error) {
  std::fputs(command_line::usageErrorText("SCNLIST", error).c_str(), stderr);
  return lister::kExitUsage;
}

// Under --json a file that cannot be read still has its line, so that the
// lines match the arguments one for one.
void writeJsonFailure(std::string_view name, const char* reason) {
  lister::JsonWriter json(stdout);
  json.beginObject();
  json.key("file");
  json.string(name);
  json.key("error");
  json.string(reason);
  json.endObject();
  std::fputc('\n', stdout);
}

// Reads the named file whole for --check, --json and --svg; nothing when it
// cannot be opened, with the message given.
std::optional<lister::InspectedScenery> inspectNamed(lister::Output output, std::string_view typed,
                                                     const scenery::GivenGroup* given) {
  if (typed == kStandardInput) {
    int cause = 0;
    std::optional<std::vector<std::uint8_t>> bytes = readStandardInput(cause);
    if (bytes) return lister::inspect(std::string(kStandardInput), *bytes, given);
    if (output == lister::Output::Json) writeJsonFailure(typed, std::strerror(cause));
    return std::nullopt;
  }
  std::string name = scenery::sceneryFileName(typed);
  int error = 0;
  std::optional<lister::InspectedScenery> scenery = lister::readInspected(name, error, given);
  if (!scenery) {
    std::string reason = lister::sourceErrorText(error);
    if (output == lister::Output::Json) writeJsonFailure(name, reason.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "Unable to open source file %s : %s\n", scenery::shownText(name).c_str(),
                 reason.c_str());
  }
  return scenery;
}

// Whether a check report has been written, after which the next one is
// set apart by an empty line.
bool reportWritten = false;

int handleFile(lister::Output output, std::string_view typed, const scenery::GivenGroup* given) {
  if (output == lister::Output::Listing) return listNamed(typed);
  std::optional<lister::InspectedScenery> scenery = inspectNamed(output, typed, given);
  if (!scenery) return lister::kExitFailure;
  switch (output) {
    case lister::Output::Check:
      if (reportWritten) std::fputc('\n', stdout);
      reportWritten = true;
      return lister::writeCheckReport(*scenery, stdout);
    case lister::Output::Json:
      return lister::writeJson(*scenery, stdout);
    case lister::Output::Svg:
      return lister::writeSvg(*scenery, stdout, stderr);
    case lister::Output::Listing:
      break;
  }
  return lister::kExitFailure;
}

// Every file in turn: 1 when any of them failed.
int handleFiles(const lister::CommandLine& line) {
  int status = lister::kExitSuccess;
  const scenery::GivenGroup* given = line.given ? &*line.given : nullptr;
  for (std::string_view file : line.files)
    status = std::max(status, handleFile(line.output, file, given));
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  lister::useBinaryStandardStreams();
  const std::vector<std::string> arguments = lister::programArguments(argc, argv);
  std::vector<const char*> given;
  for (const std::string& argument : arguments) given.push_back(argument.c_str());
  lister::CommandLine line = lister::parseCommandLine(static_cast<int>(given.size()), given.data());
  if (!line.usageError.empty()) return usageError(line.usageError);
  bufferRedirectedOutput();
  if (line.help) {
    std::fputs(kUsage, stdout);
    return finishOutput(lister::kExitSuccess, "the help");
  }
  if (line.version) {
    std::printf("SCNLIST (%s) %s\n%s\n", project::kPackage, project::kVersion,
                project::kLicenceNotice);
    return finishOutput(lister::kExitSuccess, "the version");
  }
  if (line.diff) {
    int status = lister::runDiff(line.output, line.files[0], line.files[1], stdout, stderr);
    return finishOutput(status, "the listing", lister::kDiffTrouble);
  }
  std::string word;
  if (line.files.empty()) {
    if (!readTypedName(word)) {
      std::fputs("\nSCNLIST: no scenery file name given (end of input)\n", stderr);
      return finishOutput(lister::kExitFailure);
    }
    line.files.push_back(word);
  }
  return finishOutput(handleFiles(line));
}
