#include "editor/core/pass_inputs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/core/run_failure.h"
#include "tests/control/control_fixture.h"
#include "tests/support/fault_file_system.h"
#include "tests/support/temp_dir.h"

namespace scenery::testing {
namespace {

// A pass's inputs reading `bytes` as TOWN.SC1 through a fault file system.
struct OpenedSource {
  explicit OpenedSource(const ByteVector& bytes) {
    writeFile(dir / "TOWN.SC1", bytes);
    int fd = -1;
    EXPECT_EQ(system.openForReading(dir / "TOWN.SC1", fd), 0);
    file.attachOpened(fd);
    inputs.readSourceFrom(file, "TOWN.SC1");
  }

  ScopedTempDir dir;
  FaultFileSystem system;
  files::InputFile file{system};
  RecordBuffer record;
  keldrin::PassInputs inputs{system, record};
};

// A seek that fails ends the run with its own cause, at the site of the
// read it was for, and never reads from wherever the file was.
TEST(PassInputs, AFailedSeekEndsTheRunWithItsCause) {
  const struct {
    const char* name;
    std::function<void(keldrin::PassInputs&)> seek;
    const char* text;
  } kCases[] = {
      {"a section's start", [](keldrin::PassInputs& inputs) { inputs.seekSource(400); },
       "Line 2641, Unable to read source file TOWN.SC1:"},
      {"the description", [](keldrin::PassInputs& inputs) { inputs.readDescription(400); },
       "Line 2584, Unable to read source file TOWN.SC1:"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    OpenedSource source(markedTown());
    source.system.add(Fault::failing(FileCall::Seek, "", 0, ESPIPE));
    try {
      c.seek(source.inputs);
      ADD_FAILURE() << "the seek went unnoticed";
    } catch (const keldrin::RunFailure& failure) {
      EXPECT_EQ(failure.text(), c.text);
      EXPECT_EQ(failure.reason(), std::strerror(ESPIPE));
    }
  }
}

// What a pass finds in a file's Objects section, by looks or by reads, and
// the Roads record it reads next.
struct SectionRead {
  std::vector<ByteVector> records;
  std::string failure;
  ByteVector roadAfter;
};

SectionRead readObjects(const ByteVector& bytes, bool byLooks) {
  OpenedSource source(bytes);
  keldrin::PassInputs& inputs = source.inputs;
  RecordBuffer& buffer = source.record;
  SectionRead read;
  try {
    SceneryHeader header;
    inputs.readSourceHeader(header);
    inputs.seekSource(header.sectionOffset(SectionKind::Objects));
    Bytes record = buffer.bytes();
    while (byLooks ? inputs.lookAtSourceRecord(record) : inputs.readSourceRecord())
      read.records.emplace_back(record.begin(), record.begin() + recordLength(record));
    inputs.seekSource(header.sectionOffset(SectionKind::Roads));
    inputs.readSourceRecord();
    read.roadAfter.assign(buffer.record().begin(), buffer.record().end());
  } catch (const keldrin::RunFailure& failure) {
    read.failure = failure.text() + " " + failure.reason();
  }
  return read;
}

// The looks of a scan give the records the reads give, in place or past
// the end of the file's 16384-byte buffer, and fail as the reads do.
TEST(PassInputs, LooksFindWhatReadsFind) {
  SceneryBuilder builder;
  builder.add(SectionKind::Roads, plainRecord(SectionKind::Roads, at(1, 2)));
  for (int i = 0; i < 80; ++i)
    builder.add(
        SectionKind::Objects,
        object(i % 3 == 0 ? 0x21 : 4, at(i, i), 300).fillBody(static_cast<std::uint8_t>(i)));
  builder.add(SectionKind::Objects, Record(20).le16At(kObjectKindAt, 0x22));
  const ByteVector intact = builder.build();
  const std::vector<std::size_t> starts = recordOffsets(intact, SectionKind::Objects);
  auto withLength = [&](std::size_t record, std::uint16_t length) {
    ByteVector file = intact;
    setLe16At(file, starts[record] + kLengthAt, length);
    return file;
  };
  const struct {
    const char* name;
    ByteVector file;
  } kCases[] = {
      {"intact", intact},
      {"a bad length within the buffer", withLength(10, 3)},
      {"a length past the file's end", withLength(20, 16000)},
      {"a bad length past the buffer", withLength(70, 3)},
      {"cut short past the buffer", truncatedAt(intact, starts[70] + 100)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SectionRead byReads = readObjects(c.file, false);
    SectionRead byLooks = readObjects(c.file, true);
    EXPECT_EQ(byLooks.records, byReads.records);
    EXPECT_EQ(byLooks.failure, byReads.failure);
    EXPECT_EQ(byLooks.roadAfter, byReads.roadAfter);
  }
  EXPECT_EQ(readObjects(intact, true).records.size(), 81u);
}

}  // namespace
}  // namespace scenery::testing
