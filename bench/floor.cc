// bench_floor: the least a KELDRIN run must do, for the benchmark to
// measure the editor against. It makes the same system calls on the same
// files as the editor run it stands for, in the same order, with no logic
// at all: it reads the inputs whole, writes each output at the size the
// editor's run wrote it (the bytes are copied from the inputs), syncs it,
// and puts the new file in place as the editor does.
//
//   bench_floor OPERATION SCENERY NEW_SIZE [INTERMEDIATE_SIZE] [CUT_SIZE] [MAP_SIZE]
//
// OPERATION is the editor's menu key: M and A write the new scenery; D
// also the MAP file when MAP_SIZE is given; C and T also the CUT file
// GROUP.CUT (CUT_SIZE), T the MAP file when asked; P reads GROUP.CUT too;
// R runs the two passes of a Reorder: the first writes the intermediate
// file (INTERMEDIATE_SIZE), the temporary cut file (CUT_SIZE) and the MAP
// file, the second reads them back and writes the new scenery.
// The keys are read from standard input and one screen is written to
// standard output, as a scripted editor run does.
#include <fcntl.h>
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

int openInput(const char* name) {
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot open", name);
  return fd;
}

int createOutput(const char* name) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail("cannot create", name);
  return fd;
}

// Reads a whole input after what was read before; closes it when `close`.
void readWhole(int fd, const char* name, bool close) {
  for (;;) {
    ssize_t got = ::read(fd, content + contentSize, sizeof content - contentSize);
    if (got < 0) fail("cannot read", name);
    if (got == 0) break;
    contentSize += static_cast<std::size_t>(got);
  }
  if (close && ::close(fd) != 0) fail("cannot close", name);
}

void writeSynced(int fd, const char* name, std::size_t size) {
  const unsigned char* at = content;
  while (size > 0) {
    ssize_t written = ::write(fd, at, size);
    if (written < 0) fail("cannot write", name);
    at += written;
    size -= static_cast<std::size_t>(written);
  }
  if (::fsync(fd) != 0) fail("cannot sync", name);
  if (::close(fd) != 0) fail("cannot close", name);
}

void removeIfPresent(const char* name) {
  if (::unlink(name) != 0 && errno != ENOENT) fail("cannot delete", name);
}

void renameTo(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) != 0) fail("cannot rename", from);
}

void syncDirectory() {
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0) fail("cannot sync", ".");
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
  char destination[260];
  char intermediate[260];
  char backup[260];
  char map[260];
};

Names namesFor(const char* scenery) {
  Names names{};
  std::snprintf(names.scenery, sizeof names.scenery, "%s", scenery);
  char base[256];
  std::snprintf(base, sizeof base, "%s", scenery);
  if (char* dot = std::strrchr(base, '.')) *dot = '\0';
  std::snprintf(names.destination, sizeof names.destination, "%s.$$$", base);
  std::snprintf(names.intermediate, sizeof names.intermediate, "%s.###", base);
  std::snprintf(names.backup, sizeof names.backup, "%s.BAK", base);
  std::snprintf(names.map, sizeof names.map, "%s.MAP", base);
  return names;
}

void replaceScenery(const Names& names) {
  removeIfPresent(names.backup);
  renameTo(names.scenery, names.backup);
  renameTo(names.destination, names.scenery);
  syncDirectory();
}

struct Sizes {
  std::size_t newScenery = 0;
  std::size_t intermediate = 0;
  std::size_t cut = 0;
  std::size_t map = 0;
  bool hasMap = false;
};

void singlePass(char operation, const Names& names, const Sizes& sizes) {
  bool writesCut = operation == 'C' || operation == 'T';
  int source = openInput(names.scenery);
  int destination = createOutput(names.destination);
  int cut = writesCut ? createOutput("GROUP.CUT") : operation == 'P' ? openInput("GROUP.CUT") : -1;
  int map = sizes.hasMap ? createOutput(names.map) : -1;
  talkToScreen();
  readWhole(source, names.scenery, true);
  if (operation == 'P') readWhole(cut, "GROUP.CUT", true);
  if (writesCut) writeSynced(cut, "GROUP.CUT", sizes.cut);
  writeSynced(destination, names.destination, sizes.newScenery);
  if (map >= 0) writeSynced(map, names.map, sizes.map);
  replaceScenery(names);
}

void reorder(const Names& names, const Sizes& sizes) {
  const char* cutName = "KELDRIN.$$$";
  int source = openInput(names.scenery);
  int destination = createOutput(names.destination);
  int cut = createOutput(cutName);
  int map = sizes.hasMap ? createOutput(names.map) : -1;
  talkToScreen();
  readWhole(source, names.scenery, true);
  writeSynced(cut, cutName, sizes.cut);
  writeSynced(destination, names.destination, sizes.intermediate);
  if (map >= 0) writeSynced(map, names.map, sizes.map);
  removeIfPresent(names.intermediate);
  renameTo(names.destination, names.intermediate);
  syncDirectory();

  contentSize = 0;
  int intermediate = openInput(names.intermediate);
  destination = createOutput(names.destination);
  cut = openInput(cutName);
  readWhole(intermediate, names.intermediate, true);
  readWhole(cut, cutName, true);
  writeSynced(destination, names.destination, sizes.newScenery);
  removeIfPresent(names.intermediate);
  removeIfPresent(cutName);
  replaceScenery(names);
}

}  // namespace

int main(int argc, char** argv) {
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
