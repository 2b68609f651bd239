#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "files/input_file.h"
#include "files/output_file.h"
#include "files/posix_file_system.h"
#include "tests/files/text_files.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/temp_dir.h"

namespace files {
namespace {

using scenery::testing::Fault;
using scenery::testing::FaultFileSystem;
using scenery::testing::FileCall;
using scenery::testing::readFile;
using scenery::testing::ScopedTempDir;
using scenery::testing::writeFile;
using testing::bytesOf;

int createFile(FileSystem& system, const std::string& name) {
  int fd = -1;
  EXPECT_EQ(system.createExclusive(name, 0600, fd), 0);
  return fd;
}

TEST(OutputFile, WritesBufferedAndRewritesTheStart) {
  ScopedTempDir dir;
  std::string name = dir / "out";
  OutputFile out(systemFileSystem());
  out.attach(createFile(systemFileSystem(), name), name);
  std::vector<std::uint8_t> big(20000, 'x');
  ASSERT_TRUE(out.write(bytesOf("head")));
  ASSERT_TRUE(out.write(big));
  ASSERT_TRUE(out.write(bytesOf("tail")));
  ASSERT_TRUE(out.seekStart());
  ASSERT_TRUE(out.write(bytesOf("HEAD")));
  ASSERT_TRUE(out.finish());
  EXPECT_FALSE(out.isOpen());
  std::vector<std::uint8_t> expected = bytesOf("HEAD");
  expected.insert(expected.end(), big.begin(), big.end());
  for (char c : std::string("tail")) expected.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(readFile(name), expected);
}

// The new start goes in place in the buffer while it still holds the
// file's first bytes, so a file that fits is written in one piece; one
// larger than the buffer is written out and its start rewritten by a seek.
TEST(OutputFile, RewritesTheStartInTheBufferWhileItHoldsIt) {
  const struct {
    std::size_t size;
    std::size_t writes;
    std::size_t seeks;
  } kCases[] = {{100, 1, 0}, {60000, 1, 0}, {70000, 3, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.size);
    ScopedTempDir dir;
    std::string name = dir / "out";
    FaultFileSystem system;
    system.setUnbuffered(false);
    OutputFile out(system);
    out.attach(createFile(system, name), name);
    std::vector<std::uint8_t> body(c.size, 'x');
    ASSERT_TRUE(out.write(bytesOf("head")));
    ASSERT_TRUE(out.write(body));
    ASSERT_TRUE(out.rewriteStart(bytesOf("HEAD")));
    ASSERT_TRUE(out.finish());
    std::vector<std::uint8_t> expected = bytesOf("HEAD");
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(readFile(name), expected);
    EXPECT_EQ(system.count(FileCall::Write, "out"), c.writes);
    EXPECT_EQ(system.count(FileCall::Seek, "out"), c.seeks);
  }
}

// Bytes put in the room the buffer gives go out where they stand among
// the writes, as far as advance() counts them; where a piece would not fit
// what is left of the buffer, no room is given and a write takes it.
TEST(OutputFile, WritesWhatIsPutInItsRoom) {
  ScopedTempDir dir;
  std::string name = dir / "out";
  OutputFile out(systemFileSystem());
  out.attach(createFile(systemFileSystem(), name), name);
  std::vector<std::uint8_t> expected;
  std::size_t given = 0;
  for (std::size_t piece = 0; expected.size() < 3 * 65536; ++piece) {
    std::vector<std::uint8_t> bytes(piece % 97);  // 0 to 96 bytes
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(piece + i);
    files::MutableBytes room = out.room(100);
    if (room.empty()) {
      ASSERT_TRUE(out.write(bytes));
    } else {
      ++given;
      std::fill(room.begin(), room.end(), 0xEE);  // past the count: never sent
      std::copy(bytes.begin(), bytes.end(), room.begin());
      out.advance(bytes.size());
    }
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    if (piece % 5 == 0) {
      ASSERT_TRUE(out.write(bytesOf("w")));
      expected.push_back('w');
    }
  }
  ASSERT_TRUE(out.finish());
  EXPECT_EQ(readFile(name), expected);
  EXPECT_GT(given, 0u);
  EXPECT_TRUE(out.room(1).empty());  // closed
}

// Each failing call shows at the write, the rewrite of the start or the
// finish it belongs to, and every later write fails with the same error.
TEST(OutputFile, ReportsEveryFailureWithItsError) {
  static const struct {
    const char* name;
    FileCall call;
    std::size_t occurrence;
    int failingStep;  // 0, 1: writes; 2: seekStart; 3: finish
  } kCases[] = {
      {"first write", FileCall::Write, 0, 0}, {"second write", FileCall::Write, 1, 1},
      {"seek", FileCall::Seek, 0, 2},         {"sync", FileCall::Sync, 0, 3},
      {"close", FileCall::Close, 0, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    std::string name = dir / "out";
    FaultFileSystem system;
    system.add(Fault::failing(c.call, "out", c.occurrence, ENOSPC));
    OutputFile out(system);
    out.attach(createFile(system, name), name);
    bool results[] = {out.write(bytesOf("one")), out.write(bytesOf("two")), out.seekStart(),
                      out.finish()};
    for (int step = 0; step < 4; ++step) EXPECT_EQ(results[step], step < c.failingStep);
    EXPECT_EQ(out.lastError(), ENOSPC);
    EXPECT_FALSE(out.isOpen());
  }
}

TEST(OutputFile, FileSystemsThatCannotSyncStillFinish) {
  for (int error : {EINVAL, EROFS}) {
    ScopedTempDir dir;
    FaultFileSystem system;
    system.add(Fault::failing(FileCall::Sync, "", 0, error));
    OutputFile out(system);
    out.attach(createFile(system, dir / "out"), "out");
    ASSERT_TRUE(out.write(bytesOf("x")));
    EXPECT_TRUE(out.finish()) << error;
  }
}

TEST(InputFile, ReadsAndSeeks) {
  ScopedTempDir dir;
  writeFile(dir / "in", bytesOf("0123456789"));
  InputFile in(systemFileSystem());
  ASSERT_TRUE(in.open(dir / "in"));
  std::vector<std::uint8_t> got(4);
  EXPECT_EQ(in.read(got), 4u);
  EXPECT_EQ(got, bytesOf("0123"));
  EXPECT_TRUE(in.seek(8));
  EXPECT_EQ(in.read(got), 2u);
  EXPECT_EQ(in.lastError(), 0);
  EXPECT_TRUE(in.seek(1));
  EXPECT_EQ(in.read(got), 4u);
  EXPECT_EQ(got, bytesOf("1234"));
}

// Seeks inside what the buffer holds cost no call: a file read in
// sections, forward and back, is read from the file system once; a seek
// past the buffer goes to the file system.
TEST(InputFile, SeeksInsideTheBufferReadNothingAgain) {
  ScopedTempDir dir;
  std::vector<std::uint8_t> bytes = bytesOf("0123456789");
  bytes.resize(40000, 'x');
  bytes.push_back('!');
  writeFile(dir / "in", bytes);
  FaultFileSystem system;
  InputFile in(system);
  ASSERT_TRUE(in.open(dir / "in"));
  std::vector<std::uint8_t> got(3);
  EXPECT_EQ(in.read(got), 3u);
  EXPECT_TRUE(in.seek(6));
  EXPECT_EQ(in.read(got), 3u);
  EXPECT_EQ(got, bytesOf("678"));
  EXPECT_TRUE(in.seek(2));
  EXPECT_EQ(in.read(got), 3u);
  EXPECT_EQ(got, bytesOf("234"));
  EXPECT_EQ(system.count(FileCall::Seek), 0u);
  EXPECT_EQ(system.count(FileCall::Read), 1u);
  EXPECT_TRUE(in.seek(40000));
  EXPECT_EQ(in.read(got), 1u);
  EXPECT_EQ(got[0], '!');
  EXPECT_TRUE(in.seek(39999));
  EXPECT_EQ(in.read(got), 2u);
  EXPECT_EQ(system.count(FileCall::Seek), 2u);
}

// A FIFO without a writer, a device and a directory are refused at once.
TEST(InputFile, OpensRegularFilesOnly) {
  ScopedTempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  static const struct {
    const char* name;
    std::string path;
    int error;
  } kCases[] = {
      {"FIFO", dir / "fifo", kNotRegularFile},
      {"device", "/dev/null", kNotRegularFile},
      {"directory", dir.path().string(), EISDIR},
      {"missing", dir / "missing", ENOENT},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    InputFile in(systemFileSystem());
    EXPECT_FALSE(in.open(c.path));
    EXPECT_EQ(in.lastError(), c.error);
    EXPECT_FALSE(in.isOpen());
  }
  EXPECT_EQ(errorText(kNotRegularFile), "Not a regular file");
}

}  // namespace
}  // namespace files
