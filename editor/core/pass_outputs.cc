#include "editor/core/pass_outputs.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "editor/core/run_failure.h"

namespace keldrin {
namespace {

// Site numbers of the failures of each stream; the header's site is also
// the site of the final header and of the finish.
constexpr scenery::WriteSites kDestinationWriteSites{3180, 3127, 3250, 3154};
constexpr scenery::WriteSites kCutWriteSites{3047, 3021, 3073, 3100};
constexpr int kMapTitleSite = 289;
constexpr int kMapLineSite = 3216;

scenery::SceneryHeader standardShape(const scenery::SceneryHeader& header) {
  scenery::SceneryHeader written = header;
  written.setDescriptionOffset(scenery::kStandardDescriptionOffset);
  written.setSectionOffset(scenery::SectionKind::Navaids, scenery::kStandardNavaidsOffset);
  return written;
}

RunFailure namedFailure(const char* form, const std::string& name, int error) {
  char text[200];
  std::snprintf(text, sizeof text, form, name.c_str());
  return RunFailure::withReason(text, error);
}

// Deletes a file that may be missing; a failure ends the run.
void removeIfPresent(const std::string& name) {
  if (::unlink(name.c_str()) == 0 || errno == ENOENT) return;
  throw namedFailure("Unable to delete %s : ", name, errno);
}

// 0 or the error number; never replaces an existing file.
int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: link refuses an existing
  // target just the same.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

// A missing file to rename is fine where the file may not exist.
void renameOrFail(const std::string& from, const std::string& to, bool mayBeMissing) {
  int error = renameNoReplace(from, to);
  if (error == ENOENT && mayBeMissing) return;
  if (error == 0) return;
  char text[200];
  std::snprintf(text, sizeof text, "Unable to rename %s to %s : ", from.c_str(), to.c_str());
  throw RunFailure::withReason(text, error);
}

// Makes the renames durable: the directory holding the file is synced.
void syncDirectoryOf(const std::string& name) {
  std::filesystem::path directory = std::filesystem::path(name).parent_path();
  if (directory.empty()) directory = ".";
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // nothing to sync through; the renames are done
  int result = ::fsync(fd);
  int error = errno;
  ::close(fd);
  if (result != 0 && error != EINVAL && error != EROFS)
    throw namedFailure("Unable to write directory of %s : ", name, error);
}

}  // namespace

PassOutputs::PassOutputs(scenery::RecordBuffer& record)
    : destinationFailure_("Unable to write output file %s, Line %d", false),
      cutFailure_("Unable to write to %s, Line %d", false),
      destinationWriter_(destination_.file, record, kDestinationWriteSites, destinationFailure_),
      cutWriter_(cut_.file, record, kCutWriteSites, cutFailure_) {}

PassOutputs::~PassOutputs() {
  if (committed_) return;
  for (Output* output : {&cut_, &map_, &destination_}) remove(*output);
}

void PassOutputs::create(Output& output, const std::string& name, const char* what) {
  output.name = name;
  if (!output.file.create(name)) throw openFailure(what, name, output.file.lastError());
  output.created = true;
}

void PassOutputs::remove(Output& output) {
  output.file.discard();
  if (output.created) ::unlink(output.name.c_str());
  output.created = false;
}

void PassOutputs::createDestination(const std::string& name) {
  destinationFailure_.setName(name);
  create(destination_, name, "destination");
}

void PassOutputs::createCut(const std::string& name) {
  cutFailure_.setName(name);
  create(cut_, name, "CUT");
}

void PassOutputs::createMap(const std::string& name) {
  create(map_, name, "MAP");
}

void PassOutputs::writeDestinationHeader(const scenery::SceneryHeader& header) {
  destinationWriter_.writeHeader(standardShape(header));
}

void PassOutputs::writeCutHeader(const scenery::SceneryHeader& header) {
  cutWriter_.writeHeader(standardShape(header));
}

void PassOutputs::writeMap(std::string_view text, MapText kind) {
  bool written = map_.file.write(
      scenery::Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (written || kind == MapText::SectionHead) return;
  char message[200];
  if (kind == MapText::Title)
    std::snprintf(message, sizeof message, "Unable to write to %s, Line %d", map_.name.c_str(),
                  kMapTitleSite);
  else
    std::snprintf(message, sizeof message, "Unable to write to Map file %s, Line %d",
                  map_.name.c_str(), kMapLineSite);
  throw RunFailure::withReason(message, map_.file.lastError());
}

void PassOutputs::finish(const scenery::SceneryHeader& destinationHeader,
                         const scenery::SceneryHeader& cutHeader) {
  destination_.file.seekStart();
  writeDestinationHeader(destinationHeader);
  if (hasCut()) {
    cut_.file.seekStart();
    writeCutHeader(cutHeader);
    if (!cut_.file.finish()) cutFailure_.streamFailed(kCutWriteSites.header, cut_.file.lastError());
  }
  if (!destination_.file.finish())
    destinationFailure_.streamFailed(kDestinationWriteSites.header, destination_.file.lastError());
  if (hasMap() && !map_.file.finish()) {
    char message[200];
    std::snprintf(message, sizeof message, "Unable to write to Map file %s, Line %d",
                  map_.name.c_str(), kMapLineSite);
    throw RunFailure::withReason(message, map_.file.lastError());
  }
}

void PassOutputs::commit(const Placement& placement) {
  committed_ = true;
  for (const std::string& name : placement.consumed) removeIfPresent(name);
  if (!placement.backup.empty()) {
    removeIfPresent(placement.backup);
    renameOrFail(placement.name, placement.backup, true);
  }
  renameOrFail(destination_.name, placement.name, false);
  syncDirectoryOf(destination_.name);
}

}  // namespace keldrin
