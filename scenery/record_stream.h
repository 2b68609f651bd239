// Whole units of the layout moved between files and the one record buffer:
// the header, the description text, one record, the end byte.
//
// RecordStream reads records from any ByteSource and says what it found:
// a record, the section's end byte, or the damage that stopped it, with the
// file offset and the system's error number. Both programs read through
// it; the editor turns a damaged read into its failure message, the lister
// reports it and goes on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "scenery/byte_order.h"
#include "scenery/layout.h"

namespace scenery {

// Holds the record being worked on: a head and a body of up to 16384 bytes.
// The bytes beyond the record last read read as zero, so a record too
// short for a field reads that field as zero, never as a stale byte.
class RecordBuffer {
 public:
  MutableBytes bytes() { return bytes_; }
  Bytes bytes() const { return bytes_; }
  std::uint16_t length() const { return recordLength(bytes_); }
  // The record as it will be written: its first length() bytes.
  Bytes record() const { return Bytes(bytes_).first(length()); }
  // Zeroes everything from `from` on that may hold bytes of an earlier use.
  void clearFrom(std::size_t from);
  // Copies in a whole record (checked to fit), the bytes beyond it zero as
  // clearFrom() leaves them. Inline: the pass takes every record so.
  void takeRecord(Bytes record) {
    detail::requireField(bytes_.size(), 0, record.size());
    if (usedEnd_ <= kFieldArea)
      // A fixed size, so the compiler writes the zeros in a few stores
      // rather than calling memset; the copy then overwrites the record's
      // part.
      std::memset(bytes_.data(), 0, kFieldArea);
    else
      clearFrom(record.size());
    usedEnd_ = record.size();
    std::memcpy(bytes_.data(), record.data(), record.size());
  }
  // As takeRecord(from.first(length)), where `from` holds at least
  // kBlockSize bytes from the record's start: a record of up to kBlockSize
  // bytes, nearly every one, is then taken as one block of that size, its
  // bytes past the record masked to zero on the way, in a few fixed loads
  // and stores instead of calls that must sort out the sizes.
  void takeRecordFrom(Bytes from, std::size_t length) {
    if (length > kBlockSize || from.size() < kBlockSize || usedEnd_ > kBlockSize)
      return takeRecord(from.first(length));
    movePieces(bytes_.data(), from.data(), kKeepMasks.data() + (kBlockSize - length));
    usedEnd_ = length;
  }
  // The first kBlockSize bytes, a short record and zeros, into `into`,
  // which has room for them all: in the pieces takeRecordFrom() stored, so
  // that each load is served by the one store that made its bytes.
  void copyBlockTo(MutableBytes into) const {
    detail::requireField(into.size(), 0, kBlockSize);
    movePieces(into.data(), bytes_.data(), nullptr);
  }
  // The size of the block in which short records are taken and written.
  static constexpr std::size_t kBlockSize = 64;
  // Notes that bytes up to `end` now hold data.
  void markUsed(std::size_t end);

 private:
  // Fields the editor may set lie within this many bytes of the start, even
  // in a record shorter than the field's offset.
  static constexpr std::size_t kFieldArea = 64;
  static_assert(kBlockSize == kFieldArea);

  // The block is moved in pieces whose edges cut no field that the pass
  // reads or sets: bytes 0 to 7 hold the head; 8 to 23 the navaid kind,
  // the object kind at 15 and 16, every section's v but Runways' and the
  // u of Navaids to Lines; 24 to 39 the other sections' u and Runways' v.
  // A field read right after the take, and the copy of each piece to the
  // output, then finds its bytes in one earlier store, which the processor
  // can hand on without waiting for it to reach the cache. Each piece is
  // masked by `keep` from the same offset, or copied as it is when that is
  // null.
  static void movePieces(std::uint8_t* to, const std::uint8_t* from, const std::uint8_t* keep) {
    copyPiece<8>(to, from, keep, 0);
    copyPiece<16>(to, from, keep, 8);
    copyPiece<16>(to, from, keep, 24);
    copyPiece<16>(to, from, keep, 40);
    copyPiece<8>(to, from, keep, 56);
  }
  template <std::size_t kSize>
  static void copyPiece(std::uint8_t* to, const std::uint8_t* from, const std::uint8_t* keep,
                        std::size_t at) {
    using Piece = std::conditional_t<kSize == 8, std::uint64_t, Vector16>;
    Piece piece;
    std::memcpy(&piece, from + at, kSize);
    if (keep != nullptr) {
      Piece mask;
      std::memcpy(&mask, keep + at, kSize);
      piece &= mask;
    }
    std::memcpy(to + at, &piece, kSize);
  }
  // Sixteen bytes moved and masked as one, a GNU vector type.
  using Vector16 = std::uint8_t __attribute__((vector_size(16)));
  // From `kBlockSize - n` on, a mask that keeps the first n bytes.
  static constexpr std::array<std::uint8_t, 2 * kBlockSize> kKeepMasks = [] {
    std::array<std::uint8_t, 2 * kBlockSize> masks{};
    for (std::size_t i = 0; i < kBlockSize; ++i) masks[i] = 0xFF;
    return masks;
  }();

  std::array<std::uint8_t, kRecordBufferSize> bytes_{};
  std::size_t usedEnd_ = 0;
};

// Where records are read from: a file, or a file's bytes in memory.
class ByteSource {
 public:
  // Reads up to into.size() bytes at the current position; fewer means the
  // end of the file or a failure, which error() then tells.
  virtual std::size_t read(MutableBytes into) = 0;
  // Moves to an absolute offset; false, with error() set, when that fails.
  virtual bool seek(std::uint32_t offset) = 0;
  // The system's error number of the last read or seek that came up short,
  // 0 when only the end of the file stopped it.
  virtual int error() const = 0;
  // The bytes at the current position that the source already holds in
  // memory, so that a record can be taken whole in one copy; may be empty.
  virtual Bytes held() const { return {}; }
  // Moves past `count` bytes of held(), as a read of them would.
  virtual void skip(std::size_t count) { static_cast<void>(count); }

 protected:
  ~ByteSource() = default;
};

// A file's bytes held in memory.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(Bytes file) : file_(file) {}
  std::size_t read(MutableBytes into) override;
  // Any offset is accepted; past the end a read finds nothing.
  bool seek(std::uint32_t offset) override;
  int error() const override { return 0; }
  Bytes held() const override;
  void skip(std::size_t count) override { position_ += count; }

 private:
  Bytes file_;
  std::size_t position_ = 0;
};

// The length of the whole, sound record at the start of `bytes`, all of it
// within them; 0 when there is none: the end byte, a head or body cut
// short, or a length outside 7..16391.
inline std::uint16_t wholeRecordLength(Bytes bytes) {
  if (bytes.size() < kRecordHeadSize || bytes[kKindAt] == kEndByte) return 0;
  std::uint16_t length = recordLength(bytes);
  return validRecordLength(length) && length <= bytes.size() ? length : 0;
}

// What one read of a record found.
enum class ReadStatus : std::uint8_t {
  Record,      // a whole record is in the buffer
  SectionEnd,  // the end byte
  ShortHead,   // fewer than 7 bytes, the first not the end byte
  BadLength,   // a head whose length is outside 7..16391
  ShortBody,   // fewer body bytes than the head's length asks for
};

struct ReadOutcome {
  ReadStatus status = ReadStatus::SectionEnd;
  // Where the record, the end byte or the damaged head starts.
  std::uint32_t offset = 0;
  // The head's length (Record, BadLength, ShortBody).
  std::uint16_t length = 0;
  // How many head bytes there were (ShortHead: 0 means none at all).
  std::size_t headBytes = 0;
  // The system's error number; 0 when the end of the file cut it short.
  int error = 0;

  bool isRecord() const { return status == ReadStatus::Record; }
};

// Reads records from `source` into `buffer`, one at a time, and keeps the
// file offset of the next read. Nothing is read beyond the buffer and
// nothing is allocated.
class RecordStream {
 public:
  RecordStream(ByteSource& source, RecordBuffer& buffer) : source_(source), buffer_(buffer) {}

  // Moves to an absolute offset, a section's first record; false with
  // source().error() set when the seek fails.
  bool seek(std::uint32_t offset);
  // Up to into.size() bytes at the current position; the count read.
  std::size_t readBytes(MutableBytes into);
  // One record into the buffer. The end byte ends the section also when
  // it is the last byte of the file, so that fewer than 7 bytes follow.
  // After the end byte the position is past the 7 bytes a head would take,
  // or past fewer where the source has no more at hand. A record among the
  // held bytes is taken inline, the case of nearly every record.
  ReadOutcome readRecord() {
    ReadOutcome outcome;
    outcome.offset = position_;
    outcome.length = takeHeldRecord();
    if (outcome.length == 0) return readRecordOtherwise();
    outcome.status = ReadStatus::Record;
    outcome.headBytes = kRecordHeadSize;
    return outcome;
  }
  // The next record into the buffer when the held bytes have it whole, as
  // readRecord() would take it; its length, or 0 with nothing done. For a
  // reader that needs no more of the outcome of a record read whole.
  [[gnu::always_inline]] std::uint16_t takeHeldRecord() {
    std::uint16_t length = wholeRecordLength(held_);
    if (length == 0) return 0;
    // The stream moves on before the copy, its last step.
    Bytes from = held_;
    held_ = held_.subspan(length);
    untold_ += length;
    position_ += length;
    buffer_.takeRecordFrom(from, length);
    return length;
  }
  // The offset of the next read.
  std::uint32_t position() const { return position_; }
  // The source, told of every byte the stream has taken.
  ByteSource& source() {
    catchUpSource();
    return source_;
  }
  RecordBuffer& buffer() { return buffer_; }

 private:
  // Anything but a whole record among the held bytes, which may first have
  // to be asked for.
  ReadOutcome readRecordOtherwise();
  ReadOutcome takeHeldEndByte();
  ReadOutcome readRecordInParts();
  // Skips in the source what the stream took of its held bytes; the held
  // bytes are asked for anew when a record is next read.
  void catchUpSource();

  ByteSource& source_;
  RecordBuffer& buffer_;
  std::uint32_t position_ = 0;
  // Records are taken from the source's held bytes without a call to the
  // source for each: `held_` is what is left of them, empty until they are
  // asked for, and the source is told of the `untold_` bytes taken from
  // them when the section ends or before the source is used otherwise.
  Bytes held_;
  std::size_t untold_ = 0;
  bool viewing_ = false;  // held_ has been asked for since the source moved
};

}  // namespace scenery
