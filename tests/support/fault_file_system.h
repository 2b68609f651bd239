// A file system for tests: every call goes to a real one and is logged,
// and chosen calls fail with a chosen error number, or kill the process
// as a crash at that call would. A fault picks its calls by operation, by
// a part of the file name and by how many such calls came before it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/forwarding_file_system.h"

namespace scenery::testing {

enum class FileCall {
  OpenForReading,
  CreateExclusive,
  CreateUnnamed,
  OpenDirectory,
  Read,
  Write,
  Seek,
  Sync,
  Close,
  Duplicate,
  Status,
  LinkStatus,
  ReadLink,
  Rename,
  Exchange,
  Link,
  Unlink,
  LinkOpenFile,
  ListNames,
  Lock,
  ChangeMode,
  ChangeOwner,
  RandomBytes,
};

const char* callName(FileCall call);

struct Fault {
  enum class Action { Fail, Kill, Run };

  // The occurrence-th call of `call` on a name holding `nameContains` fails.
  static Fault failing(std::optional<FileCall> call, std::string nameContains = "",
                       std::size_t occurrence = 0, int error = EIO) {
    Fault fault;
    fault.call = call;
    fault.nameContains = std::move(nameContains);
    fault.occurrence = occurrence;
    fault.error = error;
    return fault;
  }
  // The process dies by SIGKILL at that call, before it is made.
  static Fault killing(std::optional<FileCall> call, std::string nameContains = "",
                       std::size_t occurrence = 0) {
    Fault fault = failing(call, std::move(nameContains), occurrence);
    fault.action = Action::Kill;
    return fault;
  }
  // `happening` runs just before that call, which is then made: another
  // process's doings at that moment.
  static Fault before(std::optional<FileCall> call, std::string nameContains,
                      std::size_t occurrence, std::function<void()> happening) {
    Fault fault = failing(call, std::move(nameContains), occurrence, 0);
    fault.action = Action::Run;
    fault.happening = std::move(happening);
    return fault;
  }

  std::optional<FileCall> call;  // any call when empty
  // Part of the name the call works on (for a call on a descriptor, the
  // name it was opened by; for a rename or link, either name); any name
  // when empty.
  std::string nameContains;
  // The matching call that fails, counted from 0; with `onward` every
  // matching call from that one on fails.
  std::size_t occurrence = 0;
  bool onward = false;
  int error = EIO;
  Action action = Action::Fail;
  std::function<void()> happening;
};

class FaultFileSystem : public files::ForwardingFileSystem {
 public:
  struct LoggedCall {
    FileCall call;
    std::string name;
    std::string other;  // the second name of a rename or link
    int error;
    files::Permissions mode = 0;  // the mode a file was created with
  };

  FaultFileSystem();
  explicit FaultFileSystem(files::FileSystem& real);

  void add(const Fault& fault) { faults_.push_back({fault, 0}); }
  const std::vector<LoggedCall>& log() const { return log_; }
  // How many logged calls match the operation (any when empty) and name.
  std::size_t count(std::optional<FileCall> call, const std::string& nameContains = "") const;
  // The next `times` calls for random bytes all return `bytes` repeated,
  // so names made from them collide.
  void fixRandomBytes(std::vector<std::uint8_t> bytes, std::size_t times);
  // Whether outputs over this file system write every piece as it comes
  // (the default), so each can be failed in turn.
  void setUnbuffered(bool unbuffered) { unbuffered_ = unbuffered; }
  // How many descriptors opened through it are still open.
  std::size_t openDescriptors() const { return names_.size(); }

  int openForReading(const files::Entry& path, int& fd) override;
  int createExclusive(const files::Entry& path, files::Permissions mode, int& fd) override;
  int createUnnamed(const files::Entry& target, files::Permissions mode, int& fd) override;
  int openDirectory(const files::Entry& path, int& fd) override;
  int read(int fd, files::MutableBytes into, std::size_t& done) override;
  int write(int fd, files::Bytes data, std::size_t& done) override;
  int seek(int fd, std::uint64_t offset) override;
  int sync(int fd) override;
  int close(int fd) override;
  int duplicate(int fd, int& copy) override;
  int status(int fd, files::FileStatus& into) override;
  int linkStatus(const files::Entry& path, files::FileStatus& into) override;
  int readLink(const files::Entry& path, std::string& target) override;
  int rename(const files::Entry& from, const files::Entry& to) override;
  int exchange(const files::Entry& first, const files::Entry& second) override;
  int link(const files::Entry& from, const files::Entry& to) override;
  int unlink(const files::Entry& path) override;
  int linkOpenFile(int fd, const files::Entry& to) override;
  int listNames(const files::Entry& directory, std::vector<std::string>& names) override;
  int lock(int fd) override;
  int changeMode(int fd, files::Permissions mode) override;
  int changeOwner(int fd, std::optional<files::UserId> user,
                  std::optional<files::GroupId> group) override;
  int randomBytes(files::MutableBytes into) override;
  std::size_t writeBufferSize() const override;

 private:
  struct ActiveFault {
    Fault fault;
    std::size_t seen;
  };

  // The injected error for this call, or 0; logs it either way.
  int injected(FileCall call, const std::string& name, const std::string& other = "");
  int logged(int error);
  std::string nameOf(int fd) const;
  // An entry's name, one in a directory opened through it led by that
  // directory's name.
  std::string pathOf(const files::Entry& entry) const;
  void opened(int error, int fd, const std::string& name);

  std::vector<ActiveFault> faults_;
  std::vector<LoggedCall> log_;
  std::map<int, std::string> names_;
  std::vector<std::uint8_t> fixedRandom_;
  std::size_t fixedRandomTimes_ = 0;
  bool unbuffered_ = true;
};

}  // namespace scenery::testing
