#include "lister/diff_run.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "diff/compared_scenery.h"
#include "diff/matching.h"
#include "diff/text.h"
#include "lister/diff_json.h"
#include "lister/diff_svg.h"
#include "lister/inspected_scenery.h"
#include "lister/source_file.h"
#include "scenery/file_names.h"
#include "scenery/shown_text.h"

namespace lister {
namespace {

// One side of the diff: its bytes and what the diff finds in them.
struct LoadedFile {
  std::vector<std::uint8_t> bytes;
  diff::ComparedScenery scenery;
};

// Reads and looks at the named file; nothing, with every reason said on
// `err`, when it cannot be read or is damaged.
std::optional<LoadedFile> load(std::string_view typed, std::FILE* err) {
  bool standardInput = typed == kStandardInputName;
  std::string name = standardInput ? std::string(typed) : scenery::sceneryFileName(typed);
  int error = 0;
  std::optional<std::vector<std::uint8_t>> bytes =
      standardInput ? readSceneryStream(stdin, error) : readSceneryBytes(name, error);
  if (!bytes) {
    std::fprintf(err, "SCNLIST: %s: %s%s\n", scenery::shownText(name).c_str(),
                 standardInput ? "cannot read standard input: " : "",
                 sourceErrorText(error).c_str());
    return std::nullopt;
  }
  LoadedFile file{std::move(*bytes), {}};
  file.scenery = diff::compared(name, file.bytes);
  if (file.scenery.problems.empty()) return file;
  for (const scenery::Problem& problem : file.scenery.problems)
    std::fprintf(err, "SCNLIST: %s: damaged: %s (file offset %u)\n",
                 scenery::shownText(name).c_str(), scenery::problemText(problem).c_str(),
                 static_cast<unsigned>(problem.offset));
  return std::nullopt;
}

}  // namespace

int runDiff(Output form, std::string_view oldName, std::string_view newName, std::FILE* out,
            std::FILE* err) {
  // Both are read, so that the trouble with either is told.
  std::optional<LoadedFile> old = load(oldName, err);
  std::optional<LoadedFile> now = load(newName, err);
  if (!old || !now) return kDiffTrouble;
  diff::DiffSide oldSide{old->scenery, old->bytes};
  diff::DiffSide newSide{now->scenery, now->bytes};
  diff::SceneryDiff found = diff::diffSceneries(oldSide, newSide);
  switch (form) {
    case Output::Json:
      writeDiffJson(oldSide, newSide, found, out);
      break;
    case Output::Svg:
      // The map draws what the lister finds in the files.
      writeDiffSvg(inspect(old->scenery.fileName, old->bytes),
                   inspect(now->scenery.fileName, now->bytes), found, out, err);
      break;
    case Output::Listing:
    case Output::Check: {
      std::string text;
      diff::appendDiffText(oldSide, newSide, found, text);
      std::fwrite(text.data(), 1, text.size(), out);
      break;
    }
  }
  return found.same() ? kDiffSame : kDiffDiffer;
}

}  // namespace lister
