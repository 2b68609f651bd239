// Fuzz target: the lister reading a whole arbitrary file. The input is the
// file; it is handed to the lister through an anonymous memory file, named
// by its descriptor, so no disk is touched. The listing and the check
// report go to /dev/null; the map (--svg) is drawn into memory and must
// always be well-formed XML, the JSON document one line of valid JSON.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "checkers/json_check.h"
#include "checkers/xml_check.h"
#include "lister/check_report.h"
#include "lister/inspected_scenery.h"
#include "lister/json_output.h"
#include "lister/scenery_lister.h"
#include "lister/svg_scenery.h"

namespace {

[[noreturn]] void setupFailed(const char* what) {
  std::perror(what);
  __builtin_trap();
}

struct MemoryFile {
  MemoryFile() {
    fd = memfd_create("scenery", MFD_CLOEXEC);
    if (fd < 0) setupFailed("memfd_create");
    name = "/proc/self/fd/" + std::to_string(fd);
    sink = std::fopen("/dev/null", "w");
    if (sink == nullptr) setupFailed("/dev/null");
  }
  int fd = -1;
  std::string name;
  std::FILE* sink = nullptr;
};

void checkMap(const lister::InspectedScenery& scenery, std::FILE* sink) {
  char* svg = nullptr;
  std::size_t svgSize = 0;
  std::FILE* out = open_memstream(&svg, &svgSize);
  if (out == nullptr) setupFailed("open_memstream");
  int status = lister::writeSvg(scenery, out, sink);
  if (std::fclose(out) != 0) setupFailed("fclose");
  std::string error = checkers::xmlWellFormednessError(std::string_view(svg, svgSize));
  std::free(svg);
  if (!error.empty()) {
    std::fprintf(stderr, "the map is not well-formed: %s\n", error.c_str());
    __builtin_trap();
  }
  if (status != lister::kExitSuccess && status != lister::kExitFailure) setupFailed("map status");
}

// --check and --json.
void checkInspection(const lister::InspectedScenery& scenery, std::FILE* sink) {
  int checked = lister::writeCheckReport(scenery, sink);
  char* json = nullptr;
  std::size_t jsonSize = 0;
  std::FILE* out = open_memstream(&json, &jsonSize);
  if (out == nullptr) setupFailed("open_memstream");
  int written = lister::writeJson(scenery, out);
  if (std::fclose(out) != 0) setupFailed("fclose");
  std::string_view document(json, jsonSize);
  std::string error = checkers::jsonError(document);
  if (error.empty() && document.find('\n') != jsonSize - 1) error = "not one line";
  std::free(json);
  if (!error.empty()) {
    std::fprintf(stderr, "the JSON document is not valid: %s\n", error.c_str());
    __builtin_trap();
  }
  // Both say the same of the file: sound exactly when nothing was found.
  int expected = scenery.problems.empty() ? lister::kExitSuccess : lister::kExitFailure;
  if (checked != expected || written != expected) setupFailed("check status");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  if (ftruncate(file.fd, 0) != 0) setupFailed("ftruncate");
  std::size_t done = 0;
  while (done < size) {
    ssize_t written = pwrite(file.fd, data + done, size - done, static_cast<off_t>(done));
    if (written <= 0) setupFailed("pwrite");
    done += static_cast<std::size_t>(written);
  }
  // Both forms of the description text, chosen by the input's length.
  lister::DescriptionBytes description =
      size % 2 == 0 ? lister::DescriptionBytes::Exact : lister::DescriptionBytes::EscapeControls;
  int status = lister::listScenery(file.name.c_str(), file.sink, file.sink, description);
  if (status != lister::kExitSuccess && status != lister::kExitFailure) setupFailed("exit status");
  lister::InspectedScenery scenery = lister::inspect(file.name, scenery::Bytes(data, size));
  checkMap(scenery, file.sink);
  checkInspection(scenery, file.sink);
  return 0;
}
