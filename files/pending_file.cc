#include "files/pending_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "files/errors.h"
#include "files/file_identity.h"
#include "files/paths.h"
#include "files/temporary_file.h"

namespace files {
namespace {

constexpr Permissions kWhileWriting = 0600;

// The owner and group first: a change of owner clears the set-user-ID and
// set-group-ID bits that the mode then sets again. Not being allowed to
// give the file away is no failure; the group alone may still be allowed.
int giveOwnerAndMode(FileSystem& system, int fd, const FileStatus& original) {
  if (original.owner) {
    int error = system.changeOwner(fd, original.owner->user, original.owner->group);
    if (error == EPERM || error == EINVAL)
      error = system.changeOwner(fd, std::nullopt, original.owner->group);
    if (error != 0 && error != EPERM && error != EINVAL) return error;
  }
  return system.changeMode(fd, original.permissions);
}

// Whether a link failed because the file system has no hard links (or
// refuses one to this file), so that a copy must do.
bool noHardLinks(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK ||
         error == ENOSYS || error == EXDEV;
}

// A second name for the file at `name`, beside it.
int linkBeside(FileSystem& system, const Entry& name, Entry& second) {
  int error = EEXIST;
  for (int tries = 0; tries < kTemporaryNameTries && error == EEXIST; ++tries) {
    if ((error = temporaryNameBeside(system, name, second)) != 0) break;
    error = system.link(name, second);
  }
  if (error != 0) second.name.clear();
  return error;
}

int copyInto(FileSystem& system, int from, int to) {
  std::array<std::uint8_t, 16384> buffer{};
  for (;;) {
    std::size_t got = 0;
    if (int error = system.read(from, buffer, got)) return error;
    if (got == 0) return 0;
    if (int error = writeAll(system, to, Bytes(buffer.data(), got))) return error;
  }
}

// Whether `found` is the file `expected` describes, where one is expected.
bool isExpected(const FileStatus& found, const FileStatus* expected) {
  return expected == nullptr ||
         (found.isRegular() && FileIdentity::of(found).sameFile(FileIdentity::of(*expected)));
}

// A synced copy of the file at `name`, with its owner and mode, beside it;
// kChangedSinceRead where `name` is no longer the file expected.
int copyBeside(FileSystem& system, const Entry& name, Entry& copy, const FileStatus* expected) {
  int from = -1;
  FileStatus status;
  if (int error = openRegularFile(system, name, from, status)) return error;
  if (!isExpected(status, expected)) {
    ignoreError(system.close(from));  // only looked at
    return kChangedSinceRead;
  }
  int to = -1;
  int error = createTemporaryBeside(system, name, kWhileWriting, to, copy);
  if (error == 0) {
    error = copyInto(system, from, to);
    if (error == 0) error = giveOwnerAndMode(system, to, status);
    if (error == 0) error = system.sync(to);
    int closed = system.close(to);
    if (error == 0) error = closed;
    // A copy cut short is removed as far as it can be; the source was only read.
    if (error != 0) ignoreError(system.unlink(copy));
  }
  ignoreError(system.close(from));
  if (error != 0) copy.name.clear();
  return error;
}

// The file at `name` kept under a second name beside it: a link, or where
// the file system refuses one (no hard links, protected links, too many
// links), a synced copy.
int keepSecondName(FileSystem& system, const Entry& name, Entry& second,
                   const FileStatus* expected = nullptr) {
  int error = linkBeside(system, name, second);
  if (noHardLinks(error)) return copyBeside(system, name, second, expected);
  if (error != 0 || expected == nullptr) return error;
  // The name may have been given to another file (or a link) since it was
  // checked; the second name, ours alone, tells which file it took.
  FileStatus linked;
  error = system.linkStatus(second, linked);
  if (error == 0 && !isExpected(linked, expected)) error = kChangedSinceRead;
  if (error != 0) {
    ignoreError(system.unlink(second));  // a second name only, of a file not ours to keep
    second.name.clear();
  }
  return error;
}

}  // namespace

int PendingFile::create(const std::string& target) {
  abandon();
  if (int error = folder_.open(directoryOf(target))) return error;
  return createIn(std::string(lastComponent(target)));
}

int PendingFile::create(const Folder& folder, const std::string& name) {
  abandon();
  if (int error = folder_.openSameAs(folder)) return error;
  return createIn(name);
}

int PendingFile::create(const Folder& folder, const std::string& name, const FileStatus& original) {
  abandon();
  if (int error = folder_.openSameAs(folder)) return error;
  return createIn(name, &original);
}

Permissions PendingFile::modeFor(const std::string& name) {
  FileStatus replaced;
  if (system_.linkStatus(here(name), replaced) == 0 && replaced.isRegular())
    return replaced.permissions;
  return system_.newFilePermissions();
}

int PendingFile::createIn(const std::string& name, const FileStatus* original) {
  committed_ = false;
  keepOwner_ = false;
  if (original) keepOwnerAndModeOf(*original);
  targetName_ = name;
  target_ = folder_.shown(name);
  const std::string targets[] = {name};
  leftovers_->remove(system_, folder_, targets);
  if (!keepOwner_) mode_ = modeFor(name);
  int fd = -1;
  int error = system_.createUnnamed(here(name), kWhileWriting, fd);
  unnamed_ = error == 0;
  if (noUnnamedFiles(error)) {
    Entry temporary = here("");
    error = createTemporaryBeside(system_, here(name), kWhileWriting, fd, temporary);
    temporary_ = temporary.name;
  }
  if (error != 0) return error;
  output_.attach(fd, unnamed_ ? target_ : temporaryName());
  return 0;
}

int PendingFile::nameUnnamed() {
  Entry temporary = here("");
  if (int error = nameUnnamedBeside(system_, output_.fd(), here(targetName_), temporary))
    return error;
  temporary_ = temporary.name;
  unnamed_ = false;
  return system_.close(output_.release());
}

int PendingFile::createUnnamed(const Folder& folder, const std::string& forName) {
  abandon();
  committed_ = false;
  unnamed_ = false;
  target_.clear();
  targetName_.clear();
  if (int error = folder_.openSameAs(folder)) return error;
  int fd = -1;
  if (int error = createUnnamedIn(system_, here("."), kWhileWriting, fd, forName)) return error;
  output_.attach(fd, folder_.path());
  return 0;
}

void PendingFile::keepOwnerAndModeOf(const FileStatus& original) {
  keepOwner_ = true;
  original_ = original;
}

int PendingFile::complete() {
  if (!output_.isOpen()) return EBADF;
  int fd = output_.fd();
  int error = keepOwner_ ? giveOwnerAndMode(system_, fd, original_) : system_.changeMode(fd, mode_);
  if (error != 0) output_.fail(error);
  // An unnamed file stays open: closed, it would be gone.
  bool done = unnamed_ ? output_.sync() : output_.finish();
  return done ? 0 : output_.lastError();
}

int PendingFile::handOver(InputFile& reader) {
  if (!output_.isOpen()) return EBADF;
  if (!output_.seekStart()) return output_.lastError();
  if (!reader.attach(output_.release())) return reader.lastError();
  unnamed_ = false;
  // Should the name stay, abandon() tries again.
  if (!temporary_.empty() && system_.unlink(here(temporary_)) == 0) temporary_.clear();
  return 0;
}

int PendingFile::commit(bool undoable) {
  if (unnamed_ && output_.isOpen())
    if (int error = nameUnnamed()) return error;
  if (temporary_.empty() || output_.isOpen()) return EBADF;
  if (undoable) {
    if (int error = kept_.keep(here(targetName_))) return error;
  }
  if (int error = system_.rename(here(temporary_), here(targetName_))) {
    kept_.forget();
    return error;
  }
  temporary_.clear();
  committed_ = true;
  return 0;
}

int PendingFile::rollBack() {
  if (!committed_) return 0;
  committed_ = false;
  return kept_.restore();
}

std::string PendingFile::keptName() const {
  return kept_.strandedName().empty() ? std::string() : folder_.shown(kept_.strandedName());
}

void PendingFile::forget() {
  kept_.forget();
}

void PendingFile::abandon() {
  output_.discard();
  unnamed_ = false;
  // What a failed run leaves is removed as far as it can be.
  if (!temporary_.empty()) ignoreError(system_.unlink(here(temporary_)));
  temporary_.clear();
  forget();
}

int KeptName::keep(const Entry& name) {
  forget();
  stranded_.clear();
  name_ = name;
  second_ = Entry(name.directory, "");
  int error = keepSecondName(system_, name, second_);
  existed_ = error != ENOENT;
  if (error != 0 && error != ENOENT) return error;
  armed_ = true;
  return 0;
}

int KeptName::restore() {
  if (!armed_) return 0;
  armed_ = false;
  if (!existed_) {
    int error = system_.unlink(name_);
    return error == ENOENT ? 0 : error;
  }
  int error = system_.rename(second_, name_);
  // Should the rename fail, the second name stays: the file is not lost.
  if (error != 0) stranded_ = second_.name;
  second_.name.clear();
  return error;
}

void KeptName::forget() {
  armed_ = false;
  // The step stands: a second name left behind is only a stray file.
  if (!second_.name.empty()) ignoreError(system_.unlink(second_));
  second_.name.clear();
}

int keepBackup(FileSystem& system, const Entry& name, const Entry& backup,
               const FileStatus* expected) {
  Entry second(name.directory, "");
  if (int error = keepSecondName(system, name, second, expected)) return error;
  int error = system.rename(second, backup);
  // A backup that already was a name of the file makes the rename do
  // nothing: the second name is still there then, and goes.
  ignoreError(system.unlink(second));
  return error;
}

}  // namespace files
