// What every platform's file system must do for the layers above it, one
// table of cases run against the system's own: the POSIX one on Linux, the
// Windows one under wine. Each case works in a fresh folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "files/errors.h"
#include "files/file_system.h"
#include "files/system_file_system.h"

namespace files {
namespace {

namespace fs = std::filesystem;

// A folder removed with all it holds when the case ends.
class ScratchFolder {
 public:
  // The random number in the name makes it unlikely that two cases running at the same time share
  // a folder.
  ScratchFolder() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("contract-" + std::to_string(random()));
    fs::create_directory(path_);
  }
  // Errors of the calls given `ignored` are dropped: a folder that cannot be cleaned up does not
  // fail the case. The loop reaches the folder's direct entries only, not what lies inside a
  // subfolder.
  ~ScratchFolder() {
    std::error_code ignored;
    // A read-only file is made writable first, for systems that keep one.
    for (const auto& entry : fs::directory_iterator(path_, ignored))
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the folder in its own destructor while the original still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string path() const { return path_.string(); }
  // Names are UTF-8, as the programs keep them, whatever the system's
  // narrow character set.
  std::string operator/(const std::string& name) const { return path() + "/" + name; }
  // Asks std::filesystem instead of the system under test, so a wrong answer there cannot hide
  // itself. The char8_t string makes the path read the bytes as UTF-8; a plain string would be
  // taken in the narrow character set on Windows. The name may hold a slash, as in "sub/b".
  bool holds(const std::string& name) const {
    return fs::exists(path_ / std::u8string(name.begin(), name.end()));
  }

 private:
  fs::path path_;
};

// Repeats the write from offset `at`, since one call may take only part of the bytes. A failed
// ASSERT returns from this helper alone, so the calling case goes on with the failure recorded. An
// empty text makes no call.
void writeAll(FileSystem& system, int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t done = 0;
    ASSERT_EQ(
        system.write(
            fd, Bytes(reinterpret_cast<const std::uint8_t*>(text.data()) + at, text.size() - at),
            done),
        0);
    // A successful write of zero bytes would otherwise keep this loop running forever.
    ASSERT_GT(done, 0u);
    at += done;
  }
}

// Reads from the descriptor's current position to the end, which a read of zero bytes marks.
// EXPECT is used because ASSERT needs a function returning void.
std::string readAll(FileSystem& system, int fd) {
  std::string text;
  std::uint8_t buffer[256];
  for (;;) {
    // Set anew for each read, so that a failing call that leaves it alone ends the loop instead of
    // appending the previous bytes again.
    std::size_t done = 0;
    EXPECT_EQ(system.read(fd, buffer, done), 0);
    if (done == 0) return text;
    text.append(reinterpret_cast<const char*>(buffer), done);
  }
}

// A new file holding `text`, made through the interface.
void make(FileSystem& system, const Entry& name, const std::string& text) {
  int fd = -1;
  ASSERT_EQ(system.createExclusive(name, 0600, fd), 0) << name.name;
  writeAll(system, fd, text);
  ASSERT_EQ(system.close(fd), 0);
}

// A failed open gives a marker text rather than a failure of its own; the caller's comparison then
// fails and shows it. The read starts at the beginning, through a new descriptor.
std::string contentOf(FileSystem& system, const Entry& name) {
  int fd = -1;
  if (system.openForReading(name, fd) != 0) return "(cannot open)";
  std::string text = readAll(system, fd);
  EXPECT_EQ(system.close(fd), 0);
  return text;
}

// Both fields are needed, since a file number identifies a file only within its device.
bool sameFile(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.fileId == b.fileId;
}

FileStatus statusOf(FileSystem& system, const Entry& name) {
  FileStatus status;
  EXPECT_EQ(system.linkStatus(name, status), 0) << name.name;
  return status;
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores, as GoogleTest requires. The check is a plain function pointer,
// so its lambda can capture nothing.
struct ContractCase {
  const char* name;
  void (*check)(FileSystem& system, const ScratchFolder& dir);
};

// The calls under test return 0 or an error number and hand their results back through the last
// argument. An ASSERT inside a lambda ends that case only.
const ContractCase kContract[] = {
    {"CreateExclusiveRefusesAnExistingName",
     [](FileSystem& system, const ScratchFolder& dir) {
       make(system, dir / "kept", "kept");
       int fd = -1;
       EXPECT_EQ(system.createExclusive(dir / "kept", 0600, fd), EEXIST);
       // A refused call must leave the descriptor untouched, so that a caller testing for -1 does
       // not close something it never opened.
       EXPECT_EQ(fd, -1);
       EXPECT_EQ(contentOf(system, dir / "kept"), "kept");
     }},
    {"WrittenBytesReadBackAfterASeek",
     [](FileSystem& system, const ScratchFolder& dir) {
       int fd = -1;
       ASSERT_EQ(system.createExclusive(dir / "f", 0600, fd), 0);
       writeAll(system, fd, "0123456789");
       EXPECT_EQ(system.sync(fd), 0);
       // Writing left the position at 10, where a read would give nothing. From 4, the six bytes
       // "456789" remain.
       EXPECT_EQ(system.seek(fd, 4), 0);
       EXPECT_EQ(readAll(system, fd), "456789");
       FileStatus status;
       EXPECT_EQ(system.status(fd, status), 0);
       EXPECT_TRUE(status.isRegular());
       // The size is that of the whole file, wherever the position stands.
       EXPECT_EQ(status.size, 10u);
       EXPECT_EQ(system.close(fd), 0);
     }},
    {"MissingNamesAndWrongKindsAreTold",
     [](FileSystem& system, const ScratchFolder& dir) {
       make(system, dir / "file", "x");
       int fd = -1;
       EXPECT_EQ(system.openForReading(dir / "missing", fd), ENOENT);
       EXPECT_EQ(system.openDirectory(dir / "file", fd), ENOTDIR);
       EXPECT_EQ(system.unlink(dir / "missing"), ENOENT);
       FileStatus status;
       EXPECT_EQ(system.linkStatus(dir / "missing", status), ENOENT);
       // A folder opened for reading is found to be one.
       ASSERT_EQ(system.openForReading(dir.path(), fd), 0);
       EXPECT_EQ(system.status(fd, status), 0);
       EXPECT_TRUE(status.isDirectory());
       EXPECT_EQ(system.close(fd), 0);
     }},
    {"RenameReplacesTheTarget",
     [](FileSystem& system, const ScratchFolder& dir) {
       make(system, dir / "new", "new");
       make(system, dir / "old", "old");
       EXPECT_EQ(system.rename(dir / "new", dir / "old"), 0);
       EXPECT_EQ(contentOf(system, dir / "old"), "new");
       // The old name must be gone; a copy over the target would pass the content check alone.
       EXPECT_FALSE(dir.holds("new"));
     }},
    {"RenameReplacesATargetHeldOpenAndLocked",
     [](FileSystem& system, const ScratchFolder& dir) {
       // The edit's commit: the scenery stays open and locked meanwhile.
       make(system, dir / "scenery", "old");
       make(system, dir / "temporary", "new");
       int held = -1;
       ASSERT_EQ(system.openForReading(dir / "scenery", held), 0);
       // The lock is taken through a descriptor opened for reading only, so the system must not
       // ask for write access.
       ASSERT_EQ(system.lock(held), 0);
       EXPECT_EQ(system.rename(dir / "temporary", dir / "scenery"), 0);
       EXPECT_EQ(contentOf(system, dir / "scenery"), "new");
       // The descriptor stays with the file it opened, not with the name: the replaced file is
       // still readable to its end after the name leads to the new one.
       EXPECT_EQ(readAll(system, held), "old");
       EXPECT_EQ(system.close(held), 0);
     }},
    {"AFolderInTheWayIsToldAsPosixTellsIt",
     [](FileSystem& system, const ScratchFolder& dir) {
       // The callers tell a folder at a backup's name by these numbers.
       fs::create_directory(dir / "folder");
       make(system, dir / "file", "file");
       EXPECT_EQ(system.rename(dir / "file", dir / "folder"), EISDIR);
       EXPECT_EQ(system.link(dir / "folder", dir / "second"), EPERM);
       EXPECT_EQ(system.unlink(dir / "folder"), EISDIR);
       // The refused rename must also leave its source in place and whole.
       EXPECT_EQ(contentOf(system, dir / "file"), "file");
     }},
    {"LinkGivesASecondNameAndRefusesAnExistingTarget",
     [](FileSystem& system, const ScratchFolder& dir) {
       make(system, dir / "file", "file");
       make(system, dir / "other", "other");
       EXPECT_EQ(system.link(dir / "file", dir / "other"), EEXIST);
       EXPECT_EQ(contentOf(system, dir / "other"), "other");
       int error = system.link(dir / "file", dir / "second");
       // The refusal of an existing target was checked before this return, so it is required even
       // where hard links are not supported.
       if (error == ENOTSUP || error == EPERM) return;  // no hard links here
       ASSERT_EQ(error, 0);
       EXPECT_TRUE(sameFile(statusOf(system, dir / "file"), statusOf(system, dir / "second")));
       EXPECT_EQ(system.unlink(dir / "file"), 0);
       // Removing the first name must not remove the content, which lasts as long as another name
       // leads to it.
       EXPECT_EQ(contentOf(system, dir / "second"), "file");
     }},
    {"IdentityIsTheFileNotTheOpen",
     [](FileSystem& system, const ScratchFolder& dir) {
       // Equal content and size leave only the identity to tell the two files apart.
       make(system, dir / "one", "same size");
       make(system, dir / "two", "same size");
       int first = -1;
       int second = -1;
       int other = -1;
       ASSERT_EQ(system.openForReading(dir / "one", first), 0);
       ASSERT_EQ(system.openForReading(dir / "one", second), 0);
       ASSERT_EQ(system.openForReading(dir / "two", other), 0);
       FileStatus a;
       FileStatus b;
       FileStatus c;
       EXPECT_EQ(system.status(first, a), 0);
       EXPECT_EQ(system.status(second, b), 0);
       EXPECT_EQ(system.status(other, c), 0);
       EXPECT_TRUE(sameFile(a, b));
       EXPECT_FALSE(sameFile(a, c));
       // Looking a file up by name and asking an open descriptor must give the same identity, or a
       // caller could not tell whether a name still leads to the file it opened.
       EXPECT_TRUE(sameFile(a, statusOf(system, dir / "one")));
       EXPECT_EQ(a.modifiedNanoseconds, b.modifiedNanoseconds);
       for (int fd : {first, second, other}) EXPECT_EQ(system.close(fd), 0);
     }},
    {"ALockExcludesASecondOpenButNoRead",
     [](FileSystem& system, const ScratchFolder& dir) {
       make(system, dir / "f", "content");
       int first = -1;
       int second = -1;
       ASSERT_EQ(system.openForReading(dir / "f", first), 0);
       ASSERT_EQ(system.openForReading(dir / "f", second), 0);
       EXPECT_EQ(system.lock(first), 0);
       // The lock belongs to the open, not to the process: a second open in this same process is
       // refused, and at once rather than after waiting.
       EXPECT_EQ(system.lock(second), EWOULDBLOCK);
       // The lock keeps out other locks only. Reading through the other descriptor must still
       // work, even where the system's own locks would block it.
       EXPECT_EQ(readAll(system, second), "content");
       // A duplicate holds the lock while it is open.
       int copy = -1;
       ASSERT_EQ(system.duplicate(first, copy), 0);
       EXPECT_EQ(system.close(first), 0);
       EXPECT_EQ(system.lock(second), EWOULDBLOCK);
       // Nothing was read through the first descriptor, and the second has a position of its own,
       // so the duplicate starts at the beginning.
       EXPECT_EQ(readAll(system, copy), "content");
       EXPECT_EQ(system.close(copy), 0);
       // With the last descriptor of the locked open closed, the lock is free again without an
       // explicit unlock.
       EXPECT_EQ(system.lock(second), 0);
       EXPECT_EQ(system.close(second), 0);
     }},
    {"TheOwnersWriteBitRoundTrips",
     [](FileSystem& system, const ScratchFolder& dir) {
       int fd = -1;
       ASSERT_EQ(system.createExclusive(dir / "f", 0600, fd), 0);
       FileStatus status;
       EXPECT_EQ(system.changeMode(fd, 0444), 0);
       EXPECT_EQ(system.status(fd, status), 0);
       // Only the write bits and the owner's read bit are compared, not the whole mode, so a
       // system that keeps just a read-only flag can meet this.
       EXPECT_EQ(status.permissions & 0222, 0u);
       EXPECT_NE(status.permissions & 0400, 0u);
       // The open file is still written, as it was opened for writing.
       writeAll(system, fd, "x");
       EXPECT_EQ(system.changeMode(fd, 0644), 0);
       EXPECT_EQ(system.status(fd, status), 0);
       EXPECT_NE(status.permissions & 0200, 0u);
       // Made read-only once more, so that the status by name and the removal below meet a
       // read-only file.
       EXPECT_EQ(system.changeMode(fd, 0444), 0);
       EXPECT_EQ(system.close(fd), 0);
       EXPECT_EQ(statusOf(system, dir / "f").permissions & 0222, 0u);
       // A read-only file's name goes all the same, as a leftover must.
       EXPECT_EQ(system.unlink(dir / "f"), 0);
       EXPECT_FALSE(dir.holds("f"));
     }},
    {"NamesAreFoundThroughTheFolderOpened",
     [](FileSystem& system, const ScratchFolder& dir) {
       fs::create_directory(dir / "sub");
       int folder = -1;
       ASSERT_EQ(system.openDirectory(dir / "sub", folder), 0);
       // The name is looked up in the open folder. Had it been taken from the working directory,
       // the check of "sub/b" below would fail.
       make(system, Entry(folder, "a"), "a");
       EXPECT_EQ(system.rename(Entry(folder, "a"), Entry(folder, "b")), 0);
       EXPECT_TRUE(dir.holds("sub/b"));
       EXPECT_EQ(contentOf(system, Entry(folder, "b")), "a");
       // A leading "./" must lead to the same file, and "." alone to the folder itself.
       EXPECT_EQ(contentOf(system, Entry(folder, "./b")), "a");
       FileStatus status;
       EXPECT_EQ(system.linkStatus(Entry(folder, "."), status), 0);
       EXPECT_TRUE(status.isDirectory());
       EXPECT_EQ(system.unlink(Entry(folder, "b")), 0);
       EXPECT_EQ(system.sync(folder), 0);
       EXPECT_EQ(system.close(folder), 0);
     }},
    {"LongNamesAreTakenWhole",
     [](FileSystem& system, const ScratchFolder& dir) {
       // With the folder's path, longer than Windows' short form allows.
       const std::string name = std::string(240, 'L') + ".SC1";
       make(system, dir / name, "long");
       EXPECT_EQ(contentOf(system, dir / name), "long");
       EXPECT_EQ(system.rename(dir / name, dir / (name + "2")), 0);
       EXPECT_EQ(system.unlink(dir / (name + "2")), 0);
       std::vector<std::string> names;
       EXPECT_EQ(system.listNames(dir.path(), names), 0);
       // An empty folder shows that no shortened name was made and left behind on the way.
       EXPECT_TRUE(names.empty());
     }},
    {"ListNamesGivesEveryNameButDots",
     [](FileSystem& system, const ScratchFolder& dir) {
       // C3 BC is the UTF-8 form of ü. The escape ends by itself before the n, which is no
       // hexadecimal digit.
       const std::string accented = "gr\xC3\xBCn.SC1";
       for (const std::string& name : {std::string("A.SC1"), std::string("b"), accented})
         make(system, dir / name, name);
       fs::create_directory(dir / "sub");
       std::vector<std::string> names;
       EXPECT_EQ(system.listNames(dir.path(), names), 0);
       // A listing comes in no fixed order. Sorted by bytes, the names stand as A, b, g, s, the
       // capital first.
       std::sort(names.begin(), names.end());
       EXPECT_EQ(names, (std::vector<std::string>{"A.SC1", "b", accented, "sub"}));
       EXPECT_EQ(contentOf(system, dir / accented), accented);
       EXPECT_TRUE(dir.holds(accented));
       EXPECT_EQ(system.listNames(dir / "missing", names), ENOENT);
     }},
    {"FilesAndFoldersAreSynced",
     [](FileSystem& system, const ScratchFolder& dir) {
       int folder = -1;
       ASSERT_EQ(system.openDirectory(dir.path(), folder), 0);
       int fd = -1;
       ASSERT_EQ(system.createExclusive(Entry(folder, "f"), 0600, fd), 0);
       writeAll(system, fd, "x");
       EXPECT_EQ(system.sync(fd), 0);
       EXPECT_EQ(system.close(fd), 0);
       // A folder that cannot be synced (EINVAL) has nothing to force.
       int error = system.sync(folder);
       EXPECT_TRUE(error == 0 || error == EINVAL) << errorText(error);
       EXPECT_EQ(system.close(folder), 0);
     }},
    {"WritableFoldersAreTold",
     [](FileSystem& system, const ScratchFolder& dir) {
       EXPECT_EQ(system.checkWritable(dir.path()), 0);
       EXPECT_EQ(system.checkWritable(dir / "missing"), ENOENT);
     }},
    {"ExchangeSwapsOrIsMissing",
     [](FileSystem& system, const ScratchFolder& dir) {
       make(system, dir / "a", "A");
       make(system, dir / "b", "B");
       int error = system.exchange(dir / "a", dir / "b");
       ASSERT_TRUE(error == 0 || error == ENOSYS) << errorText(error);
       // The error decides what is expected: after 0 the contents have changed places, after
       // ENOSYS both files must be as they were made.
       EXPECT_EQ(contentOf(system, dir / "a"), error == 0 ? "B" : "A");
       EXPECT_EQ(contentOf(system, dir / "b"), error == 0 ? "A" : "B");
     }},
    {"UnnamedFilesHaveNoNameOrAreMissing",
     [](FileSystem& system, const ScratchFolder& dir) {
       int fd = -1;
       int error = system.createUnnamed(dir / "TOWN.SC1", 0600, fd);
       // The two numbers are the same on Linux but may differ elsewhere, so both count as
       // unsupported.
       if (error == ENOTSUP || error == EOPNOTSUPP) {
         EXPECT_EQ(fd, -1);
         return;
       }
       ASSERT_EQ(error, 0);
       writeAll(system, fd, "x");
       std::vector<std::string> names;
       // Listed while the descriptor is still open and the file has content, since that is when a
       // stray name would show.
       EXPECT_EQ(system.listNames(dir.path(), names), 0);
       EXPECT_TRUE(names.empty());
       EXPECT_EQ(system.close(fd), 0);
     }},
    {"RandomBytesDiffer",
     [](FileSystem& system, const ScratchFolder&) {
       std::vector<std::uint8_t> first(16);
       std::vector<std::uint8_t> second(16);
       ASSERT_EQ(system.randomBytes(first), 0);
       ASSERT_EQ(system.randomBytes(second), 0);
       // Two honest draws of 16 bytes agree by chance once in 2 to the power 128, so equal ones
       // mean that the buffer was not filled or the source repeats.
       EXPECT_NE(first, second);
     }},
};

class FileSystemContract : public ::testing::TestWithParam<ContractCase> {};

// The folder is made anew for each case, while systemFileSystem() is called again each time and
// need not give a fresh object.
TEST_P(FileSystemContract, Holds) {
  ScratchFolder dir;
  GetParam().check(systemFileSystem(), dir);
}

// Names each instance after its case, so one can be picked by a filter such as
// System/FileSystemContract.Holds/RenameReplacesTheTarget.
INSTANTIATE_TEST_SUITE_P(System, FileSystemContract, ::testing::ValuesIn(kContract),
                         [](const auto& tested) { return std::string(tested.param.name); });

#ifdef _WIN32
// Windows opens a device for these names in any folder: refused, and
// nothing made.
TEST(WindowsFileSystem, DeviceNamesAreRefusedWhereverTheyStand) {
  ScratchFolder dir;
  FileSystem& system = systemFileSystem();
  int folder = -1;
  ASSERT_EQ(system.openDirectory(dir.path(), folder), 0);
  // The names vary in letter case and extension, and stand in the scratch folder, under an open
  // folder, as a folder in the middle of a path, and in the working directory.
  for (const Entry& name : {Entry(dir / "NUL.SC1"), Entry(dir / "con"), Entry(folder, "COM1.CUT"),
                            Entry(dir / "LPT1/TOWN.SC1"), Entry("aux.map")}) {
    SCOPED_TRACE(name.name);
    int fd = -1;
    EXPECT_EQ(system.createExclusive(name, 0600, fd), kDeviceName);
    EXPECT_EQ(system.openForReading(name, fd), kDeviceName);
    EXPECT_EQ(fd, -1);
  }
  // The source does not exist, so getting kDeviceName and not ENOENT shows that the target's name
  // is checked before the source is looked for.
  EXPECT_EQ(system.rename(dir / "TOWN.SC1", dir / "prn.sc1"), kDeviceName);
  std::vector<std::string> names;
  EXPECT_EQ(system.listNames(dir.path(), names), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(system.close(folder), 0);
}

// A name ending in dots or spaces is the name without them, found through
// a folder as in the working directory: no file is made that other
// programs could not open.
TEST(WindowsFileSystem, TrailingDotsAndSpacesGoAsWin32HasThem) {
  ScratchFolder dir;
  FileSystem& system = systemFileSystem();
  int folder = -1;
  ASSERT_EQ(system.openDirectory(dir.path(), folder), 0);
  // Both the space and the dot before it must go, which leaves "TOWN". The two reads below reach
  // that one file through other endings.
  make(system, Entry(folder, "TOWN. "), "town");
  EXPECT_TRUE(dir.holds("TOWN"));
  EXPECT_EQ(contentOf(system, dir / "TOWN."), "town");
  EXPECT_EQ(contentOf(system, Entry(folder, "TOWN..")), "town");
  EXPECT_EQ(system.close(folder), 0);
}

// A folder a run holds cannot be moved or removed meanwhile, so its path
// stays the one its names are found under.
TEST(WindowsFileSystem, AFolderHeldStaysWhereItIs) {
  ScratchFolder dir;
  FileSystem& system = systemFileSystem();
  fs::create_directory(dir / "held");
  int folder = -1;
  ASSERT_EQ(system.openDirectory(dir / "held", folder), 0);
  std::error_code error;
  // The overload with an error code reports the refusal instead of throwing.
  fs::rename(dir / "held", dir / "moved", error);
  EXPECT_TRUE(error);
  make(system, Entry(folder, "a"), "a");
  EXPECT_TRUE(dir.holds("held/a"));
  EXPECT_EQ(system.close(folder), 0);
  // The same move succeeds once the folder is closed, so it was the open descriptor that prevented
  // it. Success also clears the error left from the first try.
  fs::rename(dir / "held", dir / "moved", error);
  EXPECT_FALSE(error) << error.message();
}
#endif

}  // namespace
}  // namespace files
