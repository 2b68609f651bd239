// Fuzz target: the lister reading a whole arbitrary file. The input is the
// file; it is handed to the lister through an anonymous memory file, named
// by its descriptor, so no disk is touched. The listing, the JSON document
// and the map are drawn into memory and held to what the manual page
// promises of them by fuzz::listerFault.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/lister_checks.h"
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

// What `write` puts out, drawn into memory.
template <typename Write>
std::string captured(Write write, int& status) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  if (out == nullptr) setupFailed("open_memstream");
  status = write(out);
  if (std::fclose(out) != 0) setupFailed("fclose");
  std::string result(text, size);
  std::free(text);
  return result;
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
  // The exact description bytes are only listed, unchecked: the listing
  // that is compared with the JSON has its controls escaped, so that its
  // lines are the lines of the layout.
  if (size % 2 == 0) {
    int status = lister::listScenery(file.name.c_str(), file.sink, file.sink,
                                     lister::DescriptionBytes::Exact);
    if (status != lister::kExitSuccess && status != lister::kExitFailure) setupFailed("status");
  }
  fuzz::ListerOutputs outputs;
  int listed = 0;
  std::string listing = captured(
      [&](std::FILE* out) {
        return lister::listScenery(file.name.c_str(), out, file.sink,
                                   lister::DescriptionBytes::EscapeControls);
      },
      listed);
  if (listed != lister::kExitSuccess && listed != lister::kExitFailure) setupFailed("status");
  scenery::Bytes bytes(data, size);
  lister::InspectedScenery scenery = lister::inspect(file.name, bytes);
  std::string json =
      captured([&](std::FILE* out) { return lister::writeJson(scenery, out); }, outputs.jsonStatus);
  std::string svg = captured(
      [&](std::FILE* out) { return lister::writeSvg(scenery, out, file.sink); }, outputs.svgStatus);
  outputs.checkStatus = lister::writeCheckReport(scenery, file.sink);
  outputs.listing = listing;
  outputs.json = json;
  outputs.svg = svg;
  std::string fault = fuzz::listerFault(bytes, scenery, outputs);
  if (!fault.empty()) {
    std::fprintf(stderr, "fuzz_lister: %s\n", fault.c_str());
    __builtin_trap();
  }
  return 0;
}
