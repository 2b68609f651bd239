/*
 * Tells what a dry run would change by comparing the scenery's bytes as read with those the run
 * has written. dryRunDiff loads both files whole, parses them, and returns either the damage found
 * or the diff's report. The passes must have run first, since the new bytes come from run.pass. A
 * failed read leaves by a RunFailure instead of a text.
 */
#include "editor/control/dry_run_diff.h"

#include <array>
#include <cstdint>
#include <vector>

#include "diff/compared_scenery.h"
#include "diff/matching.h"
#include "diff/text.h"
#include "editor/core/run_failure.h"

namespace keldrin {
namespace {

// The whole file open at `fd`, from its start; the error, or 0.
int readWhole(files::FileSystem& system, int fd, std::vector<std::uint8_t>& into) {
  into.clear();
  if (int error = system.seek(fd, 0)) return error;
  std::array<std::uint8_t, 1 << 16> block;
  for (;;) {
    std::size_t done = 0;
    if (int error = system.read(fd, block, done)) return error;
    // A read may fill less than the block; only one that gives no bytes ends the file.
    if (done == 0) return 0;
    into.insert(into.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(done));
  }
}

// The scenery as the run read it, through a descriptor of its own.
std::vector<std::uint8_t> readScenery(RunContext& run) {
  std::vector<std::uint8_t> bytes;
  int fd = run.source.reader();
  int error = readWhole(run.files, fd, bytes);
  int closeError = run.files.close(fd);
  // The descriptor is closed even after a failed read, and the read's error, being the earlier, is
  // the one told.
  if (error == 0) error = closeError;
  if (error != 0)
    throw RunFailure::withReason("Unable to read " + run.plan.names.scenery + " : ", error);
  return bytes;
}

std::vector<std::uint8_t> readWritten(RunContext& run) {
  std::vector<std::uint8_t> bytes;
  int fd = -1;
  int error = run.pass->outputs.writtenDestination(fd);
  // Reading is tried only once a descriptor was given; either error ends in the same message.
  if (error == 0) error = readWhole(run.files, fd, bytes);
  if (error != 0)
    throw RunFailure::withReason("Unable to read back the new " + run.plan.names.scenery + " : ",
                                 error);
  return bytes;
}

// Only sound files are compared: the damage the editor let pass, named.
std::string damageText(const diff::ComparedScenery& scenery) {
  std::string text;
  for (const scenery::Problem& problem : scenery.problems)
    text += "No diff: " + scenery.fileName + ": damaged: " + scenery::problemText(problem) +
            " (file offset " + std::to_string(problem.offset) + ")\n";
  return text;
}

}  // namespace

std::string dryRunDiff(RunContext& run) {
  const std::string& name = run.plan.names.scenery;
  std::vector<std::uint8_t> oldBytes = readScenery(run);
  std::vector<std::uint8_t> newBytes = readWritten(run);
  diff::ComparedScenery old = diff::compared(name, oldBytes);
  diff::ComparedScenery now = diff::compared(name + " as the edit would write it", newBytes);
  std::string damage = damageText(old) + damageText(now);
  // Damage in either file replaces the diff, because diffSceneries takes only sound files.
  if (!damage.empty()) return damage;
  // A DiffSide refers to its scenery without copying it, so old and now must outlive both sides.
  diff::DiffSide oldSide{old, oldBytes};
  diff::DiffSide newSide{now, newBytes};
  std::string text;
  diff::appendDiffText(oldSide, newSide, diff::diffSceneries(oldSide, newSide), text);
  return text;
}

}  // namespace keldrin
