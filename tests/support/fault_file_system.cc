/*
 * Passes file calls on to another file system while logging each one and failing, interrupting or
 * killing at chosen points. An operation first asks injected, which logs the call and returns a
 * fault's error or 0; on 0 the real call is made and logged stores its result in the same log
 * entry. Descriptors are tracked by the name they were opened under, so faults and counts can pick
 * out a file even for calls that receive only a descriptor.
 */
#include "tests/support/fault_file_system.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "files/paths.h"
#include "files/system_file_system.h"

namespace scenery::testing {

// The table is indexed by the enumerator's value, so its order must match FileCall exactly; a new
// call needs its name at the same position.
const char* callName(FileCall call) {
  static const char* const kNames[] = {
      "openForReading", "createExclusive", "createUnnamed", "openDirectory",
      "read",           "write",           "seek",          "sync",
      "close",          "duplicate",       "status",        "linkStatus",
      "readLink",       "rename",          "exchange",      "link",
      "unlink",         "linkOpenFile",    "listNames",     "lock",
      "changeMode",     "changeOwner",     "randomBytes",
  };
  return kNames[static_cast<std::size_t>(call)];
}

FaultFileSystem::FaultFileSystem() : ForwardingFileSystem(files::systemFileSystem()) {}

FaultFileSystem::FaultFileSystem(files::FileSystem& real) : ForwardingFileSystem(real) {}

// Without a call, every kind of call counts, and an empty nameContains matches every name. A call
// on two paths counts once if either name matches. Failed calls count as well.
std::size_t FaultFileSystem::count(std::optional<FileCall> call,
                                   const std::string& nameContains) const {
  return static_cast<std::size_t>(std::count_if(log_.begin(), log_.end(), [&](const LoggedCall& c) {
    bool named = c.name.find(nameContains) != std::string::npos ||
                 c.other.find(nameContains) != std::string::npos;
    return (!call || c.call == *call) && named;
  }));
}

// The next `times` requests for random bytes are answered from these bytes; after that the real
// source is used again.
void FaultFileSystem::fixRandomBytes(std::vector<std::uint8_t> bytes, std::size_t times) {
  fixedRandom_ = std::move(bytes);
  fixedRandomTimes_ = times;
}

namespace {

// Ends the process at once, as a crash or a power cut would: no handler,
// no flush, no destructor runs.
[[noreturn]] void killThisProcess() {
#ifdef _WIN32
  ::TerminateProcess(::GetCurrentProcess(), 137);
#else
  ::kill(::getpid(), SIGKILL);
#endif
  // Reached only if the call above returns, and needed because the function is declared noreturn.
  std::abort();
}

}  // namespace

// Logs the call and looks for a fault that applies to it. A result of 0 means the caller should go
// ahead with the real call.
int FaultFileSystem::injected(FileCall call, const std::string& name, const std::string& other) {
  log_.push_back({call, name, other, 0});
  for (ActiveFault& active : faults_) {
    const Fault& fault = active.fault;
    if (fault.call && *fault.call != call) continue;
    // Either name of a two-path call may match. An empty nameContains puts no limit on the name.
    if (!fault.nameContains.empty() && name.find(fault.nameContains) == std::string::npos &&
        other.find(fault.nameContains) == std::string::npos)
      continue;
    // Each fault counts only the calls that match its own filters, starting from 0. With
    // occurrence 2, the first two matches pass and the third triggers; the fourth and later ones
    // trigger only if onward is set.
    std::size_t index = active.seen++;
    if (index < fault.occurrence || (index > fault.occurrence && !fault.onward)) continue;
    if (fault.action == Fault::Action::Kill) killThisProcess();
    if (fault.action == Fault::Action::Run) {
      fault.happening();
      // A Run fault does not fail the call, so later faults still get their chance and the real
      // call may follow.
      continue;
    }
    log_.back().error = fault.error;
    // The first failing fault ends the search, so the faults after it do not count this call as
    // seen.
    return fault.error;
  }
  return 0;
}

// Fills in the entry that injected pushed for the current call, so it has to follow injected
// within the same operation.
int FaultFileSystem::logged(int error) {
  log_.back().error = error;
  return error;
}

// A descriptor not opened through this object is shown as its number.
std::string FaultFileSystem::nameOf(int fd) const {
  auto found = names_.find(fd);
  return found == names_.end() ? std::to_string(fd) : found->second;
}

// Gives the name used in the log and for matching faults. An entry of the working directory keeps
// its name as it stands, "." in an open directory gives that directory's own name, and other
// entries are joined to it.
std::string FaultFileSystem::pathOf(const files::Entry& entry) const {
  if (entry.directory == files::kWorkingDirectory) return entry.name;
  std::string directory = nameOf(entry.directory);
  return entry.name == "." ? directory : files::besideIn(directory, entry.name);
}

// Only a successful open is recorded. When the system reuses a descriptor number, the new name
// replaces the old one.
void FaultFileSystem::opened(int error, int fd, const std::string& name) {
  if (error == 0) names_[fd] = name;
}

int FaultFileSystem::openForReading(const files::Entry& path, int& fd) {
  // An injected error returns before the real call, so the file is not opened and fd is left
  // untouched.
  if (int error = injected(FileCall::OpenForReading, pathOf(path))) return error;
  int error = logged(below().openForReading(path, fd));
  opened(error, fd, pathOf(path));
  return error;
}

int FaultFileSystem::createExclusive(const files::Entry& path, files::Permissions mode, int& fd) {
  if (int error = injected(FileCall::CreateExclusive, pathOf(path))) return error;
  // The mode is noted only for creations that get as far as the real call.
  log_.back().mode = mode;
  int error = logged(below().createExclusive(path, mode, fd));
  opened(error, fd, pathOf(path));
  return error;
}

// The file has no name yet, so it is tracked under the target's; faults on that name then also hit
// its writes and syncs.
int FaultFileSystem::createUnnamed(const files::Entry& target, files::Permissions mode, int& fd) {
  if (int error = injected(FileCall::CreateUnnamed, pathOf(target))) return error;
  log_.back().mode = mode;
  int error = logged(below().createUnnamed(target, mode, fd));
  opened(error, fd, pathOf(target));
  return error;
}

int FaultFileSystem::openDirectory(const files::Entry& path, int& fd) {
  if (int error = injected(FileCall::OpenDirectory, pathOf(path))) return error;
  int error = logged(below().openDirectory(path, fd));
  opened(error, fd, pathOf(path));
  return error;
}

int FaultFileSystem::read(int fd, files::MutableBytes into, std::size_t& done) {
  done = 0;
  if (int error = injected(FileCall::Read, nameOf(fd))) return error;
  return logged(below().read(fd, into, done));
}

int FaultFileSystem::write(int fd, files::Bytes data, std::size_t& done) {
  // Cleared first, so that an injected failure reports no bytes written.
  done = 0;
  if (int error = injected(FileCall::Write, nameOf(fd))) return error;
  return logged(below().write(fd, data, done));
}

int FaultFileSystem::seek(int fd, std::uint64_t offset) {
  if (int error = injected(FileCall::Seek, nameOf(fd))) return error;
  return logged(below().seek(fd, offset));
}

int FaultFileSystem::sync(int fd) {
  if (int error = injected(FileCall::Sync, nameOf(fd))) return error;
  return logged(below().sync(fd));
}

int FaultFileSystem::close(int fd) {
  // The name is fetched before its entry is erased, because the log and the fault search still
  // need it.
  std::string name = nameOf(fd);
  names_.erase(fd);
  // The descriptor is released even when the close reports a failure.
  int error = injected(FileCall::Close, name);
  int closed = below().close(fd);
  // An injected error takes precedence over the real result and is already in the log entry, so it
  // is not logged again.
  return error != 0 ? error : logged(closed);
}

int FaultFileSystem::duplicate(int fd, int& copy) {
  std::string name = nameOf(fd);
  if (int error = injected(FileCall::Duplicate, name)) return error;
  int error = logged(below().duplicate(fd, copy));
  // The copy goes by the original's name, so faults on that file apply to calls through either
  // descriptor.
  opened(error, copy, name);
  return error;
}

int FaultFileSystem::status(int fd, files::FileStatus& into) {
  if (int error = injected(FileCall::Status, nameOf(fd))) return error;
  return logged(below().status(fd, into));
}

int FaultFileSystem::linkStatus(const files::Entry& path, files::FileStatus& into) {
  if (int error = injected(FileCall::LinkStatus, pathOf(path))) return error;
  return logged(below().linkStatus(path, into));
}

int FaultFileSystem::readLink(const files::Entry& path, std::string& target) {
  if (int error = injected(FileCall::ReadLink, pathOf(path))) return error;
  return logged(below().readLink(path, target));
}

int FaultFileSystem::rename(const files::Entry& from, const files::Entry& to) {
  // Both paths are passed on, so a fault can be aimed at the old name or the new one.
  if (int error = injected(FileCall::Rename, pathOf(from), pathOf(to))) return error;
  return logged(below().rename(from, to));
}

int FaultFileSystem::exchange(const files::Entry& first, const files::Entry& second) {
  if (int error = injected(FileCall::Exchange, pathOf(first), pathOf(second))) return error;
  return logged(below().exchange(first, second));
}

int FaultFileSystem::link(const files::Entry& from, const files::Entry& to) {
  if (int error = injected(FileCall::Link, pathOf(from), pathOf(to))) return error;
  return logged(below().link(from, to));
}

int FaultFileSystem::unlink(const files::Entry& path) {
  if (int error = injected(FileCall::Unlink, pathOf(path))) return error;
  return logged(below().unlink(path));
}

int FaultFileSystem::linkOpenFile(int fd, const files::Entry& to) {
  if (int error = injected(FileCall::LinkOpenFile, nameOf(fd), pathOf(to))) return error;
  return logged(below().linkOpenFile(fd, to));
}

int FaultFileSystem::listNames(const files::Entry& directory, std::vector<std::string>& names) {
  if (int error = injected(FileCall::ListNames, pathOf(directory))) return error;
  return logged(below().listNames(directory, names));
}

int FaultFileSystem::lock(int fd) {
  if (int error = injected(FileCall::Lock, nameOf(fd))) return error;
  return logged(below().lock(fd));
}

int FaultFileSystem::changeMode(int fd, files::Permissions mode) {
  if (int error = injected(FileCall::ChangeMode, nameOf(fd))) return error;
  return logged(below().changeMode(fd, mode));
}

int FaultFileSystem::changeOwner(int fd, std::optional<files::UserId> user,
                                 std::optional<files::GroupId> group) {
  if (int error = injected(FileCall::ChangeOwner, nameOf(fd))) return error;
  return logged(below().changeOwner(fd, user, group));
}

int FaultFileSystem::randomBytes(files::MutableBytes into) {
  // There is no file name here, so a fault meant for this call must leave nameContains empty.
  if (int error = injected(FileCall::RandomBytes, "")) return error;
  // An injected failure above does not use up one of the fixed answers. The check for an empty
  // list also keeps the remainder below from dividing by zero.
  if (fixedRandomTimes_ > 0 && !fixedRandom_.empty()) {
    --fixedRandomTimes_;
    // The bytes repeat as needed: {1, 2} fills five bytes as 1, 2, 1, 2, 1.
    for (std::size_t i = 0; i < into.size(); ++i) into[i] = fixedRandom_[i % fixedRandom_.size()];
    return 0;
  }
  return logged(below().randomBytes(into));
}

std::size_t FaultFileSystem::writeBufferSize() const {
  return unbuffered_ ? 0 : below().writeBufferSize();
}

}  // namespace scenery::testing
