/*
 * Writes a pass's outputs as pending files and puts them in place together at the end. The create
 * calls come first, then a placeholder header, then records through the two writers and text
 * through writeMap(); finish() overwrites the headers before the files are closed. From there a
 * final pass goes through complete() and commit(), while a Reorder's first pass goes through
 * passOn(), which feeds its files to the next pass. The flags cutCreated_, cutNamed_ and
 * mapCreated_ tell the later steps which outputs exist and which have a name to be put under.
 */
#include "editor/core/pass_outputs.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "editor/core/interrupt.h"
#include "editor/core/run_failure.h"
#include "files/commit.h"
#include "files/errors.h"
#include "files/paths.h"

namespace keldrin {
namespace {

// Site numbers of the failures of each stream; the header's site is also
// the site of the final header and of the finish.
constexpr WriteSites kDestinationWriteSites{3180, 3127, 3250, 3154};
constexpr WriteSites kCutWriteSites{3047, 3021, 3073, 3100};
constexpr int kMapTitleSite = 289;
// Also the site shown when completing the MAP file fails, as that goes through failMap() too.
constexpr int kMapLineSite = 3216;

// Only these two offsets are set here; the other section offsets stay as the caller gave them. The
// 31-byte description at 42 ends where the first section starts, at 73.
scenery::SceneryHeader standardShape(const scenery::SceneryHeader& header) {
  scenery::SceneryHeader written = header;
  written.setDescriptionOffset(scenery::kStandardDescriptionOffset);
  written.setSectionOffset(scenery::SectionKind::Navaids, scenery::kStandardNavaidsOffset);
  return written;
}

// A folder of the name can never be replaced by a file: refused at once.
int createPending(files::FileSystem& system, files::PendingFile& file, const std::string& name) {
  if (int error = file.create(name)) return error;
  files::FileStatus existing;
  const files::Folder& folder = file.folder();
  // A lookup that fails, as for a name not there yet, counts as no folder, and the output goes
  // ahead.
  if (system.linkStatus(folder.entry(std::string(files::lastComponent(name))), existing) == 0 &&
      existing.isDirectory()) {
    // The pending file already exists here, so it is given up before the callers turn EISDIR into
    // a failed open.
    file.abandon();
    return EISDIR;
  }
  return 0;
}

void checkFolderOf(const files::PendingFile& file) {
  if (int error = file.folder().checkStillAtPath())
    throw RunFailure::withReason("Unable to replace " + file.target() + " : ", error);
}

// ", but could not put back A and B (kept as .A.x)": the names a failed
// commit's undoing left as they are now.
std::string notPutBackText(const std::vector<files::NotPutBack>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Names A, B and C give ", but could not put back A, B and C": i = 0 takes the opening words,
    // i = 1 the comma, i = 2 the "and". Testing i == 0 first keeps a single name from getting
    // "and"; no names give an empty text, which commitFailure() can append as it is.
    text += i == 0 ? ", but could not put back " : i + 1 == names.size() ? " and " : ", ";
    text += names[i].name;
    if (!names[i].keptAs.empty()) text += " (kept as " + names[i].keptAs + ")";
  }
  return text;
}

RunFailure commitFailure(const files::CommitFailure& failure, const std::string& scenery,
                         const std::string& backup) {
  std::string text;
  switch (failure.step) {
    case files::CommitStep::SideOutput:
      text = "Unable to replace " + failure.name;
      break;
    case files::CommitStep::Backup:
      text = "Unable to keep the backup " + backup;
      break;
    // commit() comes here only when failure.made() is false, so both steps can say that the
    // scenery is unchanged.
    case files::CommitStep::Replacement:
    case files::CommitStep::Directory:
      text = "Unable to replace " + scenery + ", left unchanged";
      break;
  }
  return RunFailure::withReason(text + notPutBackText(failure.notPutBack) + " : ", failure.error);
}

}  // namespace

// The writers keep references to the pending files' outputs, so those files must stay declared
// before the writers. Both writers take records from the same buffer, so one record can go to
// either file without a copy between them.
PassOutputs::PassOutputs(files::FileSystem& system, scenery::RecordBuffer& record,
                         files::LeftoverTemporaries& leftovers)
    : system_(system),
      destinationFile_(system, leftovers),
      cutFile_(system, leftovers),
      mapFile_(system, leftovers),
      destinationWriter_(destinationFile_.output(), record, kDestinationWriteSites,
                         "Unable to write output file %s, Line %d"),
      cutWriter_(cutFile_.output(), record, kCutWriteSites, "Unable to write to %s, Line %d") {}

void PassOutputs::createDestination(const files::Folder& folder, const std::string& target,
                                    const std::string& name, const files::FileStatus& original) {
  destinationWriter_.setName(name);
  // Kept for commit(), whose messages show this name and not `target`.
  destinationName_ = name;
  if (int error = destinationFile_.create(folder, target, original))
    throw openFailure("destination", name, error);
}

void PassOutputs::createCut(const std::string& name) {
  cutWriter_.setName(name);
  if (int error = createPending(system_, cutFile_, name)) throw openFailure("CUT", name, error);
  // Set only after the create succeeded, so a failed one leaves hasCut() false.
  cutCreated_ = true;
  cutNamed_ = true;
}

void PassOutputs::createTemporaryCut(const files::Folder& folder, const std::string& sceneryName,
                                     const std::string& label) {
  cutWriter_.setName(label);
  if (int error = cutFile_.createUnnamed(folder, sceneryName))
    throw openFailure("CUT", label, error);
  // cutNamed_ stays false: finish() and passOn() still handle this file through hasCut(), but
  // checkFolders() and commit() pass over it, as it has no name to be put under.
  cutCreated_ = true;
}

void PassOutputs::createMap(const std::string& name) {
  mapName_ = name;
  if (int error = createPending(system_, mapFile_, name)) throw openFailure("MAP", name, error);
  mapCreated_ = true;
}

// Has to come before the description and records, since the writer counts its position, and so the
// section offsets, from this header.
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
  // failMap() does not return, so what follows is reached only for a failed Title.
  if (kind == MapText::Line) failMap();
  char message[200];
  std::snprintf(message, sizeof message, "Unable to write to %s, Line %d", mapName_.c_str(),
                kMapTitleSite);
  throw RunFailure::withReason(message, map.lastError());
}

void PassOutputs::finish(const scenery::SceneryHeader& destinationHeader,
                         const scenery::SceneryHeader& cutHeader) {
  destinationWriter_.rewriteHeader(standardShape(destinationHeader));
  // Without a CUT file `cutHeader` is ignored.
  if (hasCut()) cutWriter_.rewriteHeader(standardShape(cutHeader));
}

// finish() has to run first, as the next pass reads the headers written here. The CUT file keeps
// its label, so a failed read in the next pass shows the same name as a failed write in this one.
void PassOutputs::passOn(PassInputs& next, const std::string& sourceName) {
  if (destinationFile_.handOver(next.takeSource(sourceName)) != 0) destinationWriter_.failFinish();
  if (hasCut() && cutFile_.handOver(next.takeCut(cutWriter_.name())) != 0) cutWriter_.failFinish();
  if (hasMap() && mapFile_.complete() != 0) failMap();
}

int PassOutputs::writtenDestination(int& fd) {
  files::OutputFile& output = destinationFile_.output();
  fd = output.fd();
  // Without an open descriptor there is nothing to read back, so no sync is tried.
  if (fd < 0) return EBADF;
  return output.sync() ? 0 : output.lastError();
}

void PassOutputs::complete() {
  if (hasCut() && cutFile_.complete() != 0) cutWriter_.failFinish();
  // No flag guards the destination, unlike the other two: it must have been created.
  if (destinationFile_.complete() != 0) destinationWriter_.failFinish();
  if (hasMap() && mapFile_.complete() != 0) failMap();
}

void PassOutputs::checkFolders(PassOutputs* earlier) const {
  checkFolderOf(destinationFile_);
  if (cutNamed_) checkFolderOf(cutFile_);
  if (hasMap()) checkFolderOf(mapFile_);
  // Of an earlier pass only the MAP file is still to be put in place; its destination and cut file
  // went to this pass in passOn().
  if (earlier && earlier->hasMap()) checkFolderOf(earlier->mapFile_);
}

std::string PassOutputs::commit(const std::string& backup, PassOutputs* earlier) {
  std::vector<files::PendingFile*> sides;
  if (cutNamed_) sides.push_back(&cutFile_);
  if (hasMap()) sides.push_back(&mapFile_);
  if (earlier && earlier->hasMap()) sides.push_back(&earlier->mapFile_);
  files::CommitFailure failure;
  // A signal until now abandons the run with every file as it was; from
  // here on it no longer does: the renames go on.
  if (interruptRequested()) throw RunFailure::abandoned();
  holdInterruptsForCommit();
  if (files::commitOutputs(system_, sides, destinationFile_, backup, failure) == 0) return {};
  if (!failure.made()) throw commitFailure(failure, destinationName_, backup);
  // The edit is made: only a folder is not yet synced, which is told.
  const bool sceneryFolder = failure.name == destinationFile_.folder().path();
  // The folder is named only when it is not the scenery's own. Otherwise the warning reads like
  // "TOWN.SC1 replaced, TOWN.BAK holds the old file, but the folder could not be synced: " and the
  // reason.
  return madeButNotSynced(destinationName_ + " replaced, " + backup + " holds the old file",
                          sceneryFolder ? "" : failure.name, failure.error);
}

}  // namespace keldrin
