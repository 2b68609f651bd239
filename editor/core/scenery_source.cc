/*
 * Takes hold of the scenery file a run edits and refuses one it cannot edit. Opening follows the
 * links, opens the folder, locks the file, clears leftovers and checks the shape last, each step
 * using what the earlier ones stored in the members. The status kept from the opening serves both
 * the shape check and the later test that the file is unchanged. The member check and the check on
 * a bare descriptor read the header differently but share one shape test.
 */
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

bool tooLarge(const files::FileStatus& status) {
  return status.size > scenery::kMaxFileSize;
}

}  // namespace

std::string shapeRefusal(const files::FileStatus& status, const scenery::SceneryHeader* header) {
  if (tooLarge(status)) {
    scenery::Problem problem{};
    problem.kind = scenery::ProblemKind::FileTooLarge;
    // The problem's value has 32 bits: a file of 5 GiB is given as 4294967295 instead of wrapping
    // round to 1 GiB.
    problem.value = static_cast<std::uint32_t>(std::min<std::uint64_t>(status.size, UINT32_MAX));
    return scenery::problemText(problem);
  }
  // Only the header decides: the run cannot edit a file its 16-bit offsets
  // cannot hold, or whose header leads outside it (the new file would lose
  // records). Other oddities are edited as they are.
  if (header == nullptr) return {};
  // Narrowing the size to 32 bits relies on the return above for anything over kMaxFileSize.
  std::optional<scenery::Problem> outside =
      scenery::firstOffsetOutsideFile(*header, static_cast<std::uint32_t>(status.size));
  return outside ? scenery::problemText(*outside) : std::string();
}

std::string shapeRefusal(files::FileSystem& system, int fd, const files::FileStatus& status,
                         int& error) {
  error = 0;
  if (tooLarge(status)) return shapeRefusal(status, nullptr);
  scenery::SceneryHeader header;
  files::MutableBytes into(header.bytes);
  std::size_t filled = 0;
  error = system.seek(fd, 0);
  // A read may give fewer bytes than asked, so the next one fills the rest; no bytes at all means
  // the end of the file and must stop the loop.
  while (error == 0 && filled < into.size()) {
    std::size_t done = 0;
    error = system.read(fd, into.subspan(filled), done);
    if (done == 0) break;
    filled += done;
  }
  // The empty text stands for a failed read here, not for a fit file, so a caller has to look at
  // `error` first.
  if (error != 0) return {};
  return shapeRefusal(status, filled == into.size() ? &header : nullptr);
}

void ScenerySource::open(const std::string& name) {
  name_ = name;
  if (int error = files::resolveLinks(system_, name, target_))
    throw openFailure("source", name, error);
  if (int error = folder_.open(files::directoryOf(target_)))
    throw openFailure("source", name, error);
  nameInFolder_ = files::lastComponent(target_);
  int fd = -1;
  int error = files::openLocked(system_, folder_.entry(nameInFolder_), fd, status_);
  if (error == EWOULDBLOCK) throw RunFailure::message(name + " is being edited by another run");
  if (error != 0) throw openFailure("source", name, error);
  // Must come before the next two calls, which reach the file through contents_.
  contents_.attachOpened(fd);
  removeLeftovers();
  checkShape();
}

void ScenerySource::removeLeftovers() {
  // Holding the lock, this run is the only one that makes temporaries of
  // these names: any there are a killed run's. A second name of the file
  // removed changes its status, which is then read again.
  const std::string names[] = {nameInFolder_, std::string(files::lastComponent(backupName()))};
  if (!leftovers_.remove(system_, folder_, names)) return;
  rereadStatus();
}

void ScenerySource::rereadStatus() {
  // Asked of the descriptor, not the name, so the answer is about the locked file whatever the
  // name leads to by now.
  if (int error = system_.status(contents_.fd(), status_))
    throw openFailure("source", name_, error);
}

std::string ScenerySource::backupName() const {
  // Built from the resolved target, so a file given through a link has its backup named after the
  // real file.
  return scenery::backupFileName(target_);
}

int ScenerySource::reader() const {
  int fd = -1;
  if (int error = system_.duplicate(contents_.fd(), fd)) throw openFailure("source", name_, error);
  return fd;
}

void ScenerySource::checkShape() {
  scenery::SceneryHeader header;
  bool whole = false;
  if (!tooLarge(status_)) {
    if (!contents_.seek(0)) throw openFailure("source", name_, contents_.lastError());
    whole = contents_.read(header.bytes) == header.bytes.size();
    // A short read without an error is a file shorter than a header: it goes on as null and is not
    // refused for that.
    if (!whole && contents_.lastError() != 0)
      throw openFailure("source", name_, contents_.lastError());
  }
  std::string problem = shapeRefusal(status_, whole ? &header : nullptr);
  if (!problem.empty()) throw unusableShape(name_, problem);
}

void ScenerySource::checkUnchanged() const {
  // Compares against status_, so a change the run itself makes to the file's status needs
  // rereadStatus first, or it could be taken for someone else's.
  int error = files::checkUnchanged(system_, folder_.entry(nameInFolder_),
                                    files::FileIdentity::of(status_));
  if (error == 0) return;
  throw RunFailure::withReason("Unable to replace " + name_ + " : ", error);
}

}  // namespace keldrin
