#include "files/temporary_file.h"

#include <array>
#include <cerrno>
#include <cstdint>

#include "files/paths.h"

namespace files {
namespace {

constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 8;
// Leaves room for the dots and letters within the usual 255-byte limit of
// a name.
constexpr std::size_t kMaxTargetPart = 200;

}  // namespace

int temporaryNameBeside(FileSystem& system, const Entry& target, Entry& name) {
  std::array<std::uint8_t, kRandomLetters> random{};
  if (int error = system.randomBytes(random)) return error;
  std::string component(lastComponent(target.name).substr(0, kMaxTargetPart));
  std::string file = "." + component + ".";
  for (std::uint8_t byte : random) file += kNameLetters[byte % (sizeof kNameLetters - 1)];
  name = Entry(target.directory, besideIn(directoryOf(target.name), file));
  return 0;
}

int createTemporaryBeside(FileSystem& system, const Entry& target, Permissions mode, int& fd,
                          Entry& name) {
  fd = -1;
  int error = EEXIST;
  for (int tries = 0; tries < kTemporaryNameTries && error == EEXIST; ++tries) {
    if ((error = temporaryNameBeside(system, target, name)) != 0) break;
    error = system.createExclusive(name, mode, fd);
  }
  if (error != 0) name.name.clear();
  return error;
}

int createUnnamedIn(FileSystem& system, const Entry& directory, Permissions mode, int& fd) {
  int error = system.createUnnamed(directory, mode, fd);
  // Systems without O_TMPFILE say so in several ways; older kernels take
  // the flag for O_DIRECTORY.
  if (error != ENOTSUP && error != EOPNOTSUPP && error != EISDIR && error != EINVAL) return error;
  Entry name(directory.directory, "");
  Entry beside(directory.directory, besideIn(directory.name, "unnamed"));
  if ((error = createTemporaryBeside(system, beside, mode, fd, name))) return error;
  if ((error = system.unlink(name)) != 0) {
    system.close(fd);
    fd = -1;
  }
  return error;
}

}  // namespace files
