#include "scenery/record_stream.h"

#include <gtest/gtest.h>

#include "builders/scenery_builder.h"

namespace scenery {
namespace {

using testing::ByteVector;
using testing::Record;

// Two records of lengths 10 and 8 from offset 2, then the end byte.
ByteVector twoRecords() {
  ByteVector bytes = {0xAA, 0xBB};
  for (const Record& record : {Record(10, 3).fillBody(1), Record(8, 4).fillBody(2)})
    bytes.insert(bytes.end(), record.bytes().begin(), record.bytes().end());
  bytes.push_back(kEndByte);
  return bytes;
}

struct Stream {
  explicit Stream(const ByteVector& file) : source(file), stream(source, buffer) {}
  MemorySource source;
  RecordBuffer buffer;
  RecordStream stream;
};

// A file in memory that counts its reads; one that holds nothing makes
// every record be read in parts.
class CountingSource final : public ByteSource {
 public:
  CountingSource(Bytes file, bool holds) : memory_(file), holds_(holds) {}
  std::size_t read(MutableBytes into) override {
    ++reads;
    return memory_.read(into);
  }
  bool seek(std::uint32_t offset) override { return memory_.seek(offset); }
  int error() const override { return 0; }
  Bytes held() const override { return holds_ ? memory_.held() : Bytes(); }
  void skip(std::size_t count) override { memory_.skip(count); }

  int reads = 0;

 private:
  MemorySource memory_;
  bool holds_;
};

// Records of 100, 8, 8 and 70 bytes, then the end byte.
ByteVector longThenShort() {
  ByteVector bytes;
  for (const Record& record : {Record(100, 3).fillBody(0xEE), Record(8, 4).fillBody(2),
                               Record(8, 5).fillBody(3), Record(70, 6).fillBody(0xDD)})
    bytes.insert(bytes.end(), record.bytes().begin(), record.bytes().end());
  bytes.push_back(kEndByte);
  return bytes;
}

// Whether a record taken whole and one read in parts leave the buffer alike:
// nothing of a longer record, nor of a field set past a short record's end,
// is left behind it.
TEST(RecordStream, LeavesNoStaleBytesHeldOrReadInParts) {
  const ByteVector file = longThenShort();
  MemorySource held(file);
  CountingSource unheld(file, false);
  for (ByteSource* source : {static_cast<ByteSource*>(&held), static_cast<ByteSource*>(&unheld)}) {
    SCOPED_TRACE(source == &held ? "held" : "in parts");
    RecordBuffer buffer;
    RecordStream stream(*source, buffer);
    ASSERT_TRUE(stream.seek(0));
    ASSERT_TRUE(stream.readRecord().isRecord());
    ASSERT_TRUE(stream.readRecord().isRecord());
    EXPECT_EQ(ByteVector(buffer.bytes().begin() + 8, buffer.bytes().begin() + 100),
              ByteVector(92, 0));
    buffer.bytes()[40] = 0xFF;  // a field an edit sets past the record's end
    ReadOutcome third = stream.readRecord();
    ASSERT_TRUE(third.isRecord());
    EXPECT_EQ(third.offset, 108u);
    EXPECT_EQ(buffer.bytes()[7], file[115]);
    // Nor anything of the record after it, which the file holds there.
    EXPECT_EQ(ByteVector(buffer.bytes().begin() + 8, buffer.bytes().begin() + 100),
              ByteVector(92, 0));
    ASSERT_TRUE(stream.readRecord().isRecord());
    EXPECT_EQ(stream.readRecord().status, ReadStatus::SectionEnd);
  }
}

TEST(RecordStream, ReadsRecordsToTheEndByte) {
  const ByteVector file = twoRecords();
  Stream s(file);
  ASSERT_TRUE(s.stream.seek(2));
  ReadOutcome first = s.stream.readRecord();
  EXPECT_EQ(first.status, ReadStatus::Record);
  EXPECT_EQ(first.offset, 2u);
  EXPECT_EQ(first.length, 10);
  EXPECT_EQ(ByteVector(s.buffer.record().begin(), s.buffer.record().end()),
            ByteVector(file.begin() + 2, file.begin() + 12));
  ReadOutcome second = s.stream.readRecord();
  EXPECT_EQ(second.status, ReadStatus::Record);
  EXPECT_EQ(second.offset, 12u);
  // The shorter record reads zero where the longer one had bytes.
  EXPECT_EQ(s.buffer.bytes()[8], 0);
  EXPECT_EQ(s.buffer.bytes()[9], 0);
  ReadOutcome end = s.stream.readRecord();
  // The end byte is the file's last byte: the head read comes up short.
  EXPECT_EQ(end.status, ReadStatus::SectionEnd);
  EXPECT_EQ(end.offset, 20u);
  EXPECT_EQ(end.headBytes, 1u);
}

// Held records and a held end byte are taken without a read, the end byte
// also where fewer than 7 bytes follow it; the source is kept in step with
// the stream for any other use of it.
TEST(RecordStream, TakesWhatTheSourceHoldsWithoutARead) {
  ByteVector file = twoRecords();
  file.insert(file.end(), {0x11, 0x22});
  CountingSource source(file, true);
  RecordBuffer buffer;
  RecordStream stream(source, buffer);
  ASSERT_TRUE(stream.seek(2));
  ASSERT_TRUE(stream.readRecord().isRecord());
  std::uint8_t kind = 0;
  ASSERT_EQ(stream.readBytes(MutableBytes(&kind, 1)), 1u);
  EXPECT_EQ(kind, file[12]);
  EXPECT_EQ(source.reads, 1);
  ASSERT_TRUE(stream.seek(2));
  ASSERT_TRUE(stream.readRecord().isRecord());
  ASSERT_TRUE(stream.readRecord().isRecord());
  ReadOutcome end = stream.readRecord();
  EXPECT_EQ(end.status, ReadStatus::SectionEnd);
  EXPECT_EQ(end.offset, 20u);
  // As a read of the 7-byte head would find: the end byte and two more.
  EXPECT_EQ(end.headBytes, 3u);
  EXPECT_EQ(stream.position(), 23u);
  EXPECT_EQ(source.reads, 1);
  EXPECT_EQ(stream.readBytes(MutableBytes(&kind, 1)), 0u);
}

TEST(RecordStream, ReportsDamageWithItsOffset) {
  const ByteVector good = twoRecords();
  auto withLength = [&](std::uint16_t length) {
    ByteVector file = good;
    testing::setLe16At(file, 12 + kLengthAt, length);
    return file;
  };
  static const std::uint32_t kNowhere = 1000;
  const struct {
    const char* name;
    ByteVector file;
    std::uint32_t from;
    ReadStatus status;
    std::uint32_t offset;
    std::uint16_t length;
    std::size_t headBytes;
  } kCases[] = {
      {"nothing at the offset", good, kNowhere, ReadStatus::ShortHead, kNowhere, 0, 0},
      {"no end byte", testing::truncatedAt(good, 20), 12, ReadStatus::ShortHead, 20, 0, 0},
      {"head cut short", testing::truncatedAt(good, 15), 12, ReadStatus::ShortHead, 12, 0, 3},
      {"length 6", withLength(6), 12, ReadStatus::BadLength, 12, 6, 7},
      {"length 0", withLength(0), 12, ReadStatus::BadLength, 12, 0, 7},
      {"length 16392", withLength(16392), 12, ReadStatus::BadLength, 12, 16392, 7},
      {"body past the end", withLength(16391), 12, ReadStatus::ShortBody, 12, 16391, 7},
      {"body cut short", testing::truncatedAt(good, 19), 12, ReadStatus::ShortBody, 12, 8, 7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Stream s(c.file);
    s.stream.seek(c.from);
    ReadOutcome outcome{};
    while ((outcome = s.stream.readRecord()).isRecord()) {
    }
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.offset, c.offset);
    EXPECT_EQ(outcome.headBytes, c.headBytes);
    if (c.status != ReadStatus::ShortHead) {
      EXPECT_EQ(outcome.length, c.length);
    }
    EXPECT_EQ(outcome.error, 0);
  }
}

TEST(RecordStream, ARecordOfSevenBytesHasAnEmptyBody) {
  ByteVector file = Record(7, 9).bytes();
  file.push_back(kEndByte);
  Stream s(file);
  EXPECT_EQ(s.stream.readRecord().status, ReadStatus::Record);
  EXPECT_EQ(s.stream.readRecord().status, ReadStatus::SectionEnd);
}

}  // namespace
}  // namespace scenery
