#include "editor/core/pass_outputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "editor/core/run_failure.h"

namespace keldrin {
namespace {

// Site numbers of the failures of each stream; the header's site is also
// the site of the final header and of the finish.
constexpr WriteSites kDestinationWriteSites{3180, 3127, 3250, 3154};
constexpr WriteSites kCutWriteSites{3047, 3021, 3073, 3100};
constexpr int kMapTitleSite = 289;
constexpr int kMapLineSite = 3216;

constexpr mode_t kNewFileMode = 0666;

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

RunFailure renameFailure(const std::string& from, const std::string& to, int error) {
  char text[200];
  std::snprintf(text, sizeof text, "Unable to rename %s to %s : ", from.c_str(), to.c_str());
  return RunFailure::withReason(text, error);
}

// A folder of the name can never be replaced by a file: refused at once.
int createPending(files::FileSystem& system, files::PendingFile& file, const std::string& name) {
  struct stat existing {};
  if (system.linkStatus(name, existing) == 0 && S_ISDIR(existing.st_mode)) return EISDIR;
  return file.create(name);
}

}  // namespace

PassOutputs::PassOutputs(files::FileSystem& system, scenery::RecordBuffer& record)
    : system_(system),
      destinationFile_(system),
      cutFile_(system),
      mapFile_(system),
      destinationWriter_(destinationFile_, record, kDestinationWriteSites,
                         "Unable to write output file %s, Line %d"),
      cutWriter_(cutFile_.output(), record, kCutWriteSites, "Unable to write to %s, Line %d") {}

PassOutputs::~PassOutputs() {
  if (committed_) return;
  destinationFile_.discard();
  if (destinationCreated_) system_.unlink(destinationName_);
  // The CUT and MAP files remove their temporaries themselves.
}

void PassOutputs::createDestination(const std::string& name) {
  destinationWriter_.setName(name);
  destinationName_ = name;
  // The destination's name is the run's own: a file left there by an
  // earlier run is replaced.
  int error = system_.unlink(name);
  int fd = -1;
  if (error == 0 || error == ENOENT) error = system_.createExclusive(name, kNewFileMode, fd);
  if (error != 0) throw openFailure("destination", name, error);
  destinationFile_.attach(fd, name);
  destinationCreated_ = true;
}

void PassOutputs::createCut(const std::string& name) {
  cutWriter_.setName(name);
  if (int error = createPending(system_, cutFile_, name)) throw openFailure("CUT", name, error);
  cutCreated_ = true;
}

void PassOutputs::createMap(const std::string& name) {
  mapName_ = name;
  if (int error = createPending(system_, mapFile_, name)) throw openFailure("MAP", name, error);
  mapCreated_ = true;
}

void PassOutputs::writeDestinationHeader(const scenery::SceneryHeader& header) {
  destinationWriter_.writeHeader(standardShape(header));
}

void PassOutputs::writeCutHeader(const scenery::SceneryHeader& header) {
  cutWriter_.writeHeader(standardShape(header));
}

void PassOutputs::failMap() {
  char message[200];
  std::snprintf(message, sizeof message, "Unable to write to Map file %s, Line %d",
                mapName_.c_str(), kMapLineSite);
  throw RunFailure::withReason(message, mapFile_.output().lastError());
}

void PassOutputs::writeMap(std::string_view text, MapText kind) {
  files::OutputFile& map = mapFile_.output();
  bool written =
      map.write(scenery::Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (written || kind == MapText::SectionHead) return;
  if (kind == MapText::Line) failMap();
  char message[200];
  std::snprintf(message, sizeof message, "Unable to write to %s, Line %d", mapName_.c_str(),
                kMapTitleSite);
  throw RunFailure::withReason(message, map.lastError());
}

void PassOutputs::finish(const scenery::SceneryHeader& destinationHeader,
                         const scenery::SceneryHeader& cutHeader) {
  destinationFile_.seekStart();
  writeDestinationHeader(destinationHeader);
  if (hasCut()) {
    cutFile_.output().seekStart();
    writeCutHeader(cutHeader);
    if (cutFile_.complete() != 0) cutWriter_.failFinish();
  }
  if (!destinationFile_.finish()) destinationWriter_.failFinish();
  if (hasMap() && mapFile_.complete() != 0) failMap();
}

void PassOutputs::removeIfPresent(const std::string& name) {
  int error = system_.unlink(name);
  if (error != 0 && error != ENOENT) throw namedFailure("Unable to delete %s : ", name, error);
}

// Never replaces an existing file; a missing file to rename is fine where
// the file may not exist.
void PassOutputs::rename(const std::string& from, const std::string& to, bool mayBeMissing) {
  int error = system_.renameNoReplace(from, to);
  if (error == EINVAL || error == ENOSYS) {
    // A file system without the no-replace rename: link refuses an existing
    // target just the same.
    error = system_.link(from, to);
    if (error == 0) error = system_.unlink(from);
  }
  if (error == ENOENT && mayBeMissing) return;
  if (error != 0) throw renameFailure(from, to, error);
}

// Makes the renames durable: the directory holding the file is synced.
void PassOutputs::syncDirectoryOf(const std::string& name) {
  std::filesystem::path directory = std::filesystem::path(name).parent_path();
  if (directory.empty()) directory = ".";
  int fd = -1;
  if (system_.openDirectory(directory.string(), fd) != 0) return;  // nothing to sync through
  int error = system_.sync(fd);
  system_.close(fd);
  if (error != 0 && error != EINVAL && error != EROFS)
    throw namedFailure("Unable to write directory of %s : ", name, error);
}

void PassOutputs::commit(const Placement& placement) {
  committed_ = true;
  if (hasCut())
    if (int error = cutFile_.commit(false))
      throw renameFailure(cutFile_.temporaryName(), cutFile_.target(), error);
  if (hasMap())
    if (int error = mapFile_.commit(false))
      throw renameFailure(mapFile_.temporaryName(), mapFile_.target(), error);
  for (const std::string& name : placement.consumed) removeIfPresent(name);
  if (!placement.backup.empty()) {
    removeIfPresent(placement.backup);
    rename(placement.name, placement.backup, true);
  }
  rename(destinationName_, placement.name, false);
  syncDirectoryOf(destinationName_);
}

}  // namespace keldrin
