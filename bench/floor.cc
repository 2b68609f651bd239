// bench_floor: the least a KELDRIN run must do, for the benchmark to
// measure the editor against. It makes the system calls of the editor run
// it stands for, on the same files and in the same order, with no logic at
// all: it reads the inputs whole, writes each output at the size the
// editor's run wrote it (the bytes are copied from the inputs) and puts the
// outputs in place as the editor's transaction does:
//
//   - the scenery opened without following a FIFO's writer, its status
//     taken and locked for the run;
//   - each output created exclusively under a fresh name beside its
//     target, private while it is written, then given its final mode (the
//     new scenery the old one's owner too), synced and closed;
//   - a Reorder's intermediate file unnamed once written and its cut file
//     unnamed from the start, both read back by the second pass;
//   - the commit: the CUT and MAP files renamed over their names (an older
//     one linked aside first), the scenery checked unchanged, linked to a
//     fresh name that is renamed over the backup, the new scenery renamed
//     over its name, the folder synced.
//
//   bench_floor OPERATION SCENERY NEW_SIZE [INTERMEDIATE_SIZE] [CUT_SIZE] [MAP_SIZE]
//   bench_floor OPERATION --each NEW_SIZE SCENERY...
//
// OPERATION is the editor's menu key: M and A write the new scenery; D
// also the MAP file when MAP_SIZE is given; C and T also the CUT file
// GROUP.CUT (CUT_SIZE), T the MAP file when asked; P reads GROUP.CUT too;
// R runs the two passes of a Reorder: the first writes the intermediate
// file (INTERMEDIATE_SIZE), the temporary cut file (CUT_SIZE) and the MAP
// file, the second reads them back and writes the new scenery.
// The keys are read from standard input and one screen is written to
// standard output, as a scripted editor run does. With --each, the
// single pass of M, A or D is made for every SCENERY in turn in one
// process, as one screenless run of the editor over several sceneries
// makes it, each new scenery NEW_SIZE bytes, with the calls that run makes
// for each file:
//
//   - the name's own status (a link is followed), the folder opened and
//     its status taken, every later name found through it;
//   - the scenery opened, its status taken, locked, and its name checked
//     to lead to it still; the name a killed undo holds the backup under
//     looked at, and the backup's name, to refuse or heal a backup that is
//     the scenery;
//   - the new scenery written without a name (O_TMPFILE, 0600), given the
//     old one's owner and mode, synced;
//   - the commit: the folder's path checked to lead to the folder opened,
//     the scenery checked unchanged, the older backup linked aside (absent
//     here), the scenery linked to a fresh name, that name checked to be
//     the scenery's file and renamed over the backup,
//     the new scenery named and renamed over its name, the folder synced;
//   - its summary written to standard output, at the size of a Move's.
//
// The folder is listed once for the run, as the editor lists it for
// leftover temporaries, and procfs looked at once.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kLargest = 65536;
// What was read, copied into the outputs: a scenery and a CUT file.
unsigned char content[2 * kLargest];
std::size_t contentSize = 0;

[[noreturn]] void fail(const char* what, const char* name) {
  std::fprintf(stderr, "bench_floor: %s %s: %s\n", what, name, std::strerror(errno));
  std::exit(1);
}

std::size_t sizeArgument(const char* text) {
  char* end = nullptr;
  unsigned long size = std::strtoul(text, &end, 10);
  if (*end != '\0' || size > kLargest) {
    std::fprintf(stderr, "bench_floor: bad size %s\n", text);
    std::exit(2);
  }
  return size;
}

// An input opened as the editor opens it, with its status.
int openInput(const char* name, struct stat& status) {
  int fd = ::open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail("cannot open", name);
  if (::fstat(fd, &status) != 0) fail("cannot stat", name);
  return fd;
}

// Reads a whole input after what was read before.
void readWhole(int fd, const char* name) {
  for (;;) {
    ssize_t got = ::read(fd, content + contentSize, sizeof content - contentSize);
    if (got < 0) fail("cannot read", name);
    if (got == 0) return;
    contentSize += static_cast<std::size_t>(got);
  }
}

// A fresh name beside `target`: ".TARGET.xxxxxxxx".
void temporaryName(const char* target, char (&name)[300]) {
  unsigned char random[8];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
    fail("cannot draw a name for", target);
  char suffix[sizeof random + 1] = {};
  for (std::size_t i = 0; i < sizeof random; ++i)
    suffix[i] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[random[i] % 62];
  std::snprintf(name, sizeof name, ".%s.%s", target, suffix);
}

struct Output {
  const char* target;
  char name[300];
  int fd;
};

Output createOutput(const char* target) {
  Output output{target, {}, -1};
  temporaryName(target, output.name);
  output.fd =
      ::open(output.name, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (output.fd < 0) fail("cannot create", output.name);
  struct stat status {};
  if (::fstat(output.fd, &status) != 0) fail("cannot stat", output.name);
  if (::fchmod(output.fd, 0600) != 0) fail("cannot protect", output.name);
  return output;
}

void writeAll(int fd, const char* name, std::size_t size) {
  const unsigned char* at = content;
  while (size > 0) {
    ssize_t written = ::write(fd, at, size);
    if (written < 0) fail("cannot write", name);
    at += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Writes the output, gives it its mode (and the scenery's owner when
// `owner` is given), syncs and closes it.
void finishOutput(const Output& output, std::size_t size, const struct stat* owner) {
  writeAll(output.fd, output.name, size);
  if (owner != nullptr && ::fchown(output.fd, owner->st_uid, owner->st_gid) != 0)
    fail("cannot give the owner to", output.name);
  if (::fchmod(output.fd, 0644) != 0) fail("cannot set the mode of", output.name);
  if (::fsync(output.fd) != 0) fail("cannot sync", output.name);
  if (::close(output.fd) != 0) fail("cannot close", output.name);
}

// A CUT or MAP file renamed over its name, an older one linked aside first.
void placeOutput(const Output& output) {
  char aside[300];
  temporaryName(output.target, aside);
  bool kept = ::linkat(AT_FDCWD, output.target, AT_FDCWD, aside, 0) == 0;
  if (!kept && errno != ENOENT) fail("cannot link", output.target);
  if (::rename(output.name, output.target) != 0) fail("cannot rename", output.name);
  if (kept && ::unlink(aside) != 0) fail("cannot delete", aside);
}

// The backup by a link renamed over it, then the new scenery over its name.
void replaceScenery(const char* scenery, const char* backup, const Output& newScenery) {
  struct stat status {};
  if (::lstat(scenery, &status) != 0) fail("cannot stat", scenery);
  char link[300];
  temporaryName(scenery, link);
  if (::linkat(AT_FDCWD, scenery, AT_FDCWD, link, 0) != 0) fail("cannot link", scenery);
  if (::rename(link, backup) != 0) fail("cannot rename", link);
  if (::unlink(link) != 0 && errno != ENOENT) fail("cannot delete", link);
  if (::rename(newScenery.name, scenery) != 0) fail("cannot rename", newScenery.name);
  int folder = ::open(".", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_DIRECTORY);
  if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0) fail("cannot sync", ".");
}

void talkToScreen() {
  char keys[256];
  if (::read(0, keys, sizeof keys) < 0) fail("cannot read", "the keys");
  static char screen[25 * 80];
  std::memset(screen, ' ', sizeof screen);
  if (::write(1, screen, sizeof screen) != static_cast<ssize_t>(sizeof screen))
    fail("cannot write", "the screen");
}

struct Names {
  char scenery[256];
  char backup[260];
  char map[260];
};

Names namesFor(const char* scenery) {
  Names names{};
  std::snprintf(names.scenery, sizeof names.scenery, "%s", scenery);
  char base[256];
  std::snprintf(base, sizeof base, "%s", scenery);
  if (char* dot = std::strrchr(base, '.')) *dot = '\0';
  std::snprintf(names.backup, sizeof names.backup, "%s.BAK", base);
  std::snprintf(names.map, sizeof names.map, "%s.MAP", base);
  return names;
}

struct Sizes {
  std::size_t newScenery = 0;
  std::size_t intermediate = 0;
  std::size_t cut = 0;
  std::size_t map = 0;
  bool hasMap = false;
};

// The scenery opened and locked for the run.
int openScenery(const char* scenery, struct stat& status) {
  struct stat link {};
  if (::lstat(scenery, &link) != 0) fail("cannot stat", scenery);
  int fd = openInput(scenery, status);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) fail("cannot lock", scenery);
  return fd;
}

void singlePass(char operation, const Names& names, const Sizes& sizes) {
  bool writesCut = operation == 'C' || operation == 'T';
  struct stat status {};
  int source = openScenery(names.scenery, status);
  Output destination = createOutput(names.scenery);
  Output cut{};
  if (writesCut) cut = createOutput("GROUP.CUT");
  struct stat cutStatus {};
  int cutInput = operation == 'P' ? openInput("GROUP.CUT", cutStatus) : -1;
  Output map{};
  if (sizes.hasMap) map = createOutput(names.map);
  talkToScreen();
  readWhole(source, names.scenery);
  if (cutInput >= 0) readWhole(cutInput, "GROUP.CUT");
  if (writesCut) finishOutput(cut, sizes.cut, nullptr);
  finishOutput(destination, sizes.newScenery, &status);
  if (sizes.hasMap) finishOutput(map, sizes.map, nullptr);
  if (writesCut) placeOutput(cut);
  if (sizes.hasMap) placeOutput(map);
  replaceScenery(names.scenery, names.backup, destination);
}

void readBack(int fd, const char* name) {
  if (::lseek(fd, 0, SEEK_SET) != 0) fail("cannot seek", name);
  readWhole(fd, name);
}

void reorder(const Names& names, const Sizes& sizes) {
  struct stat status {};
  int source = openScenery(names.scenery, status);
  Output intermediate = createOutput(names.scenery);
  int cut = ::open(".", O_RDWR | O_CLOEXEC | O_TMPFILE, 0600);
  if (cut < 0) fail("cannot create", "the temporary cut file");
  Output map{};
  if (sizes.hasMap) map = createOutput(names.map);
  talkToScreen();
  readWhole(source, names.scenery);
  writeAll(intermediate.fd, intermediate.name, sizes.intermediate);
  writeAll(cut, "the temporary cut file", sizes.cut);
  if (::unlink(intermediate.name) != 0) fail("cannot delete", intermediate.name);
  if (sizes.hasMap) finishOutput(map, sizes.map, nullptr);

  Output destination = createOutput(names.scenery);
  contentSize = 0;
  readBack(intermediate.fd, intermediate.name);
  readBack(cut, "the temporary cut file");
  finishOutput(destination, sizes.newScenery, &status);
  if (sizes.hasMap) placeOutput(map);
  replaceScenery(names.scenery, names.backup, destination);
}

// A name looked at, as the editor looks at one that may be missing.
void lookAt(int folder, const char* name) {
  struct stat status {};
  if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT)
    fail("cannot stat", name);
}

// The folder's names read once, as the sweep for leftover temporaries
// reads them.
void listFolder() {
  int folder = ::open(".", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_DIRECTORY);
  if (folder < 0) fail("cannot open", ".");
  alignas(8) static char entries[32768];
  for (;;) {
    long got = ::syscall(SYS_getdents64, folder, entries, sizeof entries);
    if (got < 0) fail("cannot list", ".");
    if (got == 0) break;
  }
  if (::close(folder) != 0) fail("cannot close", ".");
}

// One scenery's screenless edit, its new file `size` bytes.
void editOne(const char* scenery, std::size_t size) {
  const Names names = namesFor(scenery);
  struct stat status {};
  if (::lstat(scenery, &status) != 0) fail("cannot stat", scenery);
  int folder = ::open(".", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_DIRECTORY);
  if (folder < 0 || ::fstat(folder, &status) != 0) fail("cannot open", ".");
  int source = ::openat(folder, scenery, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (source < 0 || ::fstat(source, &status) != 0) fail("cannot open", scenery);
  if (::flock(source, LOCK_EX | LOCK_NB) != 0) fail("cannot lock", scenery);
  lookAt(folder, scenery);
  char held[300];
  std::snprintf(held, sizeof held, ".undo.%s", names.backup);
  lookAt(folder, held);
  lookAt(folder, names.backup);
  int output = ::openat(folder, ".", O_RDWR | O_CLOEXEC | O_TMPFILE, 0600);
  if (output < 0) fail("cannot create", "the new scenery");
  readWhole(source, scenery);
  writeAll(output, scenery, size);
  if (::fchown(output, status.st_uid, status.st_gid) != 0)
    fail("cannot give the owner to", scenery);
  if (::fchmod(output, status.st_mode & 07777) != 0) fail("cannot set the mode of", scenery);
  if (::fsync(output) != 0) fail("cannot sync", scenery);

  int again = ::open(".", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_DIRECTORY);
  if (again < 0 || ::fstat(again, &status) != 0 || ::close(again) != 0) fail("cannot open", ".");
  lookAt(folder, scenery);
  char aside[300];
  temporaryName(names.backup, aside);
  if (::linkat(folder, names.backup, folder, aside, 0) == 0) fail("found a backup", names.backup);
  char link[300];
  temporaryName(scenery, link);
  if (::linkat(folder, scenery, folder, link, 0) != 0) fail("cannot link", scenery);
  lookAt(folder, link);
  if (::renameat(folder, link, folder, names.backup) != 0) fail("cannot rename", link);
  if (::unlinkat(folder, link, 0) != 0 && errno != ENOENT) fail("cannot delete", link);
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", output);
  char named[300];
  temporaryName(scenery, named);
  if (::linkat(AT_FDCWD, self, folder, named, AT_SYMLINK_FOLLOW) != 0) fail("cannot name", scenery);
  if (::close(output) != 0) fail("cannot close", named);
  if (::renameat(folder, named, folder, scenery) != 0) fail("cannot rename", named);
  if (::fsync(folder) != 0) fail("cannot sync", ".");
  if (::close(folder) != 0 || ::close(source) != 0) fail("cannot close", scenery);
  // As much as a Move of a 16 KB scenery tells: its nine section lines
  // and its files.
  static char summary[329];
  std::memset(summary, ' ', sizeof summary - 1);
  summary[sizeof summary - 1] = '\n';
  if (::write(1, summary, sizeof summary) != static_cast<ssize_t>(sizeof summary))
    fail("cannot write", "the summary");
}

}  // namespace

// One pass over each scenery named, in one process.
int eachScenery(int argc, char** argv) {
  std::size_t size = sizeArgument(argv[3]);
  if (::access("/proc/self/fd", X_OK) != 0) fail("cannot use", "/proc/self/fd");
  listFolder();
  for (int next = 4; next < argc; ++next) {
    contentSize = 0;
    editOne(argv[next], size);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[2], "--each") == 0 && std::strchr("MAD", argv[1][0]) &&
      std::strlen(argv[1]) == 1)
    return eachScenery(argc, argv);
  if (argc < 4 || std::strlen(argv[1]) != 1) {
    std::fputs(
        "usage: bench_floor OPERATION SCENERY NEW_SIZE [INTERMEDIATE_SIZE] [CUT_SIZE] "
        "[MAP_SIZE]\n",
        stderr);
    return 2;
  }
  char operation = argv[1][0];
  Names names = namesFor(argv[2]);
  Sizes sizes;
  sizes.newScenery = sizeArgument(argv[3]);
  int next = 4;
  if (operation == 'R' && next < argc) sizes.intermediate = sizeArgument(argv[next++]);
  if ((operation == 'C' || operation == 'T' || operation == 'R') && next < argc)
    sizes.cut = sizeArgument(argv[next++]);
  if (next < argc) {
    sizes.map = sizeArgument(argv[next++]);
    sizes.hasMap = true;
  }
  if (operation == 'R')
    reorder(names, sizes);
  else
    singlePass(operation, names, sizes);
  return 0;
}
