/*
 * Makes random names beside a target and puts files under them, either by creating the file there
 * or by linking an unnamed one to it later. Both ways draw a new name while the last one is taken.
 * The two recognisers at the end test for the same pattern, so the letters, their number and the
 * cut of the target must stay the same for making and recognising, or leftovers of a killed run
 * would go unnoticed.
 */
#include "files/temporary_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "files/errors.h"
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
  std::string_view last = lastComponent(target.name);
  // The cut counts bytes, so the whole name has at most 1 + 200 + 1 + 8 = 210. Targets alike in
  // their first 200 bytes share one pattern.
  std::string_view component = last.substr(0, kMaxTargetPart);
  std::string file;
  file.reserve(component.size() + 2 + kRandomLetters);
  file.append(".").append(component).append(".");
  // The - 1 leaves out the terminating null, so 62 letters remain: byte 200 gives 200 % 62 = 14,
  // the letter O.
  for (std::uint8_t byte : random) file += kNameLetters[byte % (sizeof kNameLetters - 1)];
  // A name that is all last component has nothing to put the new one in.
  if (last.size() != target.name.size()) file = besideIn(directoryOf(target.name), file);
  name = Entry(target.directory, std::move(file));
  return 0;
}

int createTemporaryBeside(FileSystem& system, const Entry& target, Permissions mode, int& fd,
                          Entry& name) {
  fd = -1;
  // Set to EEXIST so that the loop starts; any other error ends it at once.
  int error = EEXIST;
  for (int tries = 0; tries < kTemporaryNameTries && error == EEXIST; ++tries) {
    if ((error = temporaryNameBeside(system, target, name)) != 0) break;
    error = system.createExclusive(name, mode, fd);
  }
  // An empty name tells the caller that there is no file to remove.
  if (error != 0) name.name.clear();
  return error;
}

bool noUnnamedFiles(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

int createUnnamedIn(FileSystem& system, const Entry& directory, Permissions mode, int& fd,
                    std::string_view forName) {
  int error = system.createUnnamed(
      Entry(directory.directory, besideIn(directory.name, "(unnamed)")), mode, fd);
  // Success returns here too, as 0 is not among those errors.
  if (!noUnnamedFiles(error)) return error;
  Entry name(directory.directory, "");
  Entry beside(directory.directory, besideIn(directory.name, forName));
  if ((error = createTemporaryBeside(system, beside, mode, fd, name))) return error;
  // The open file lives on without its name until fd is closed.
  if ((error = system.unlink(name)) != 0) {
    ignoreError(system.close(fd));  // nothing written yet
    fd = -1;
  }
  return error;
}

int nameUnnamedBeside(FileSystem& system, int fd, const Entry& target, Entry& name) {
  int error = EEXIST;
  for (int tries = 0; tries < kTemporaryNameTries && error == EEXIST; ++tries) {
    if ((error = temporaryNameBeside(system, target, name)) != 0) break;
    // Linking never replaces a file, so a name taken in the meantime only costs a try. fd stays
    // open whatever the result.
    error = system.linkOpenFile(fd, name);
  }
  if (error != 0) name.name.clear();
  return error;
}

bool isTemporaryNameOf(std::string_view name, std::string_view target) {
  std::string prefix = "." + std::string(target.substr(0, kMaxTargetPart)) + ".";
  // For the target TOWN the prefix is .TOWN. with 6 bytes, so only names of exactly 14 bytes pass.
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kRandomLetters) return false;
  std::string_view letters(kNameLetters, sizeof kNameLetters - 1);
  return name.substr(prefix.size()).find_first_not_of(letters) == std::string_view::npos;
}

bool hasTemporaryShape(std::string_view name) {
  // ".", at least one byte of the target, "." and the random letters.
  if (name.size() < kRandomLetters + 3 || name.front() != '.') return false;
  if (name[name.size() - kRandomLetters - 1] != '.') return false;
  std::string_view letters(kNameLetters, sizeof kNameLetters - 1);
  return name.substr(name.size() - kRandomLetters).find_first_not_of(letters) ==
         std::string_view::npos;
}

}  // namespace files
