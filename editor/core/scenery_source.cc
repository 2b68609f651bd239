#include "editor/core/scenery_source.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "editor/core/run_failure.h"
#include "files/errors.h"
#include "files/file_identity.h"
#include "files/locked_source.h"
#include "files/paths.h"
#include "scenery/file_names.h"
#include "scenery/layout.h"
#include "scenery/structure_check.h"

namespace keldrin {
namespace {

RunFailure unusableShape(const std::string& name, const std::string& problem) {
  std::string reason = problem;
  if (!reason.empty()) reason[0] = static_cast<char>(std::toupper(reason[0]));
  return RunFailure::withReason("Unable to edit source file " + name + " : ", reason);
}

}  // namespace

std::string shapeRefusal(files::FileSystem& system, int fd, const files::FileStatus& status,
                         int& error) {
  error = 0;
  if (status.size > scenery::kMaxFileSize) {
    scenery::Problem tooLarge{};
    tooLarge.kind = scenery::ProblemKind::FileTooLarge;
    tooLarge.value = static_cast<std::uint32_t>(std::min<std::uint64_t>(status.size, UINT32_MAX));
    return scenery::problemText(tooLarge);
  }
  // Only the header decides: the run cannot edit a file its 16-bit offsets
  // cannot hold, or whose header leads outside it (the new file would lose
  // records). Other oddities are edited as they are.
  scenery::SceneryHeader header;
  files::MutableBytes into(header.bytes);
  std::size_t filled = 0;
  error = system.seek(fd, 0);
  while (error == 0 && filled < into.size()) {
    std::size_t done = 0;
    error = system.read(fd, into.subspan(filled), done);
    if (done == 0) break;
    filled += done;
  }
  if (error != 0 || filled < into.size()) return {};
  std::optional<scenery::Problem> outside =
      scenery::firstOffsetOutsideFile(header, static_cast<std::uint32_t>(status.size));
  return outside ? scenery::problemText(*outside) : std::string();
}

ScenerySource::~ScenerySource() {
  if (fd_ >= 0) files::ignoreError(system_.close(fd_));  // only read and locked
}

void ScenerySource::open(const std::string& name) {
  name_ = name;
  if (int error = files::resolveLinks(system_, name, target_))
    throw openFailure("source", name, error);
  if (int error = folder_.open(files::directoryOf(target_)))
    throw openFailure("source", name, error);
  nameInFolder_ = files::lastComponent(target_);
  int error = files::openLocked(system_, folder_.entry(nameInFolder_), fd_, status_);
  if (error == EWOULDBLOCK) throw RunFailure::message(name + " is being edited by another run");
  if (error != 0) throw openFailure("source", name, error);
  removeLeftovers();
  checkShape();
}

void ScenerySource::removeLeftovers() {
  // Holding the lock, this run is the only one that makes temporaries of
  // these names: any there are a killed run's. A second name of the file
  // removed changes its status, which is then read again.
  const std::string names[] = {nameInFolder_, std::string(files::lastComponent(backupName()))};
  if (!leftovers_.remove(system_, folder_, names)) return;
  if (int error = system_.status(fd_, status_)) throw openFailure("source", name_, error);
}

void ScenerySource::rereadStatus() {
  if (int error = system_.status(fd_, status_)) throw openFailure("source", name_, error);
}

std::string ScenerySource::backupName() const {
  return scenery::backupFileName(target_);
}

int ScenerySource::reader() const {
  int fd = -1;
  if (int error = system_.duplicate(fd_, fd)) throw openFailure("source", name_, error);
  return fd;
}

void ScenerySource::checkShape() const {
  int error = 0;
  std::string problem = shapeRefusal(system_, fd_, status_, error);
  if (error != 0) throw openFailure("source", name_, error);
  if (!problem.empty()) throw unusableShape(name_, problem);
}

void ScenerySource::checkUnchanged() const {
  int error = files::checkUnchanged(system_, folder_.entry(nameInFolder_),
                                    files::FileIdentity::of(status_));
  if (error == 0) return;
  throw RunFailure::withReason("Unable to replace " + name_ + " : ", error);
}

}  // namespace keldrin
