/*
 * Assembles scenery files in memory, byte by byte, for tests. Records are made and edited first,
 * then added to a builder, which keeps copies of their bytes by section. Building joins header,
 * description and sections and works out the offsets that depend on their sizes. The functions at
 * the end damage or inspect a file already built.
 */
#include "builders/scenery_builder.h"

#include <algorithm>
#include <stdexcept>

#include "scenery/byte_order.h"

namespace scenery::testing {

// The length is also written into the head, where recordOffsets reads it to step to the next
// record. A length below the head size is refused, as the kind and length fields would not fit.
Record::Record(std::uint16_t length, std::uint8_t kind) {
  if (length < kRecordHeadSize) throw std::invalid_argument("record shorter than its head");
  bytes_.assign(length, 0);
  bytes_[kKindAt] = kind;
  putLe16(bytes_, kLengthAt, length);
}

Record& Record::kind(std::uint8_t kind) {
  return byteAt(kKindAt, kind);
}

// An offset past the record's end throws std::out_of_range; the record never grows.
Record& Record::byteAt(std::size_t offset, std::uint8_t value) {
  bytes_.at(offset) = value;
  return *this;
}

Record& Record::le16At(std::size_t offset, std::uint16_t value) {
  putLe16(bytes_, offset, value);
  return *this;
}

Record& Record::le32At(std::size_t offset, std::int32_t value) {
  putLe32(bytes_, offset, value);
  return *this;
}

Record& Record::coarse(CoarseWord u, CoarseWord v) {
  setRecordCoarse(bytes_, u, v);
  return *this;
}

// Starts after the head, so kind, length and coarse words stay as set. Values wrap at 256: with
// seed 10, the byte at offset 36 is 10 + 252 = 262, stored as 6.
Record& Record::fillBody(std::uint8_t seed) {
  for (std::size_t i = kRecordHeadSize; i < bytes_.size(); ++i)
    bytes_[i] = static_cast<std::uint8_t>(seed + i * 7);
  return *this;
}

// Writes the position twice, in the body and as coarse words, so that the two agree. Changing one
// of them afterwards makes a record that contradicts itself.
Record& Record::bodyLocation(SectionKind section, Location location) {
  setBodyLocation(section, bytes_, location);
  return coarse(coarseWord(location.u), coarseWord(location.v));
}

Record& Record::coarseLocation(Location location) {
  return coarse(coarseWord(location.u), coarseWord(location.v));
}

std::uint16_t defaultLength(SectionKind section) {
  switch (section) {
    case SectionKind::Navaids:
      return 24;
    case SectionKind::Runways:
      return 40;
    case SectionKind::Mountains:
      return 30;
    case SectionKind::TimingGates:
      return kTimingGateLength;
    case SectionKind::Objects:
      return 35;
    default:
      return 26;
  }
}

// A length of 0 stands for the section's default.
Record plainRecord(SectionKind section, Location location, std::uint16_t length) {
  Record record(length ? length : defaultLength(section));
  record.bodyLocation(section, location);
  return record;
}

Record navaid(std::uint8_t navaidKind, Location location, std::uint8_t markerType,
              std::uint16_t length) {
  Record record(length);
  record.byteAt(kNavaidKindAt, navaidKind).byteAt(kMarkerTypeAt, markerType);
  // These two kinds get no body position, so their body bytes stay zero apart from the marker
  // type.
  if (navaidKind == kNavaidMarkerBeacon || navaidKind == kNavaidSeeObject)
    record.coarseLocation(location);
  else
    record.bodyLocation(SectionKind::Navaids, location);
  return record;
}

Record timingGate(Location location) {
  Record record(kTimingGateLength);
  record.bodyLocation(SectionKind::TimingGates, location);
  return record;
}

Record timingSeeObject(Location location, std::uint16_t length) {
  Record record(length);
  record.coarseLocation(location);
  return record;
}

Record object(std::uint16_t objectKind, Location location, std::uint16_t length) {
  Record record(length);
  record.le16At(kObjectKindAt, objectKind);
  record.bodyLocation(SectionKind::Objects, location);
  return record;
}

SceneryBuilder::SceneryBuilder() : description_(kDescriptionSize, 0) {
  header_.setDescriptionOffset(kStandardDescriptionOffset);
  header_.setSectionOffset(SectionKind::Navaids, kStandardNavaidsOffset);
}

SceneryBuilder& SceneryBuilder::description(const std::string& text) {
  // A text of exactly the field's size is refused too, so at least one zero byte always follows
  // it: 30 characters fit in the 31 bytes.
  if (text.size() >= kDescriptionSize) throw std::invalid_argument("description too long");
  // Clears what an earlier, longer text would leave behind the new one.
  std::fill(description_.begin(), description_.end(), 0);
  std::copy(text.begin(), text.end(), description_.begin());
  return *this;
}

SceneryBuilder& SceneryBuilder::descriptionBytes(const ByteVector& bytes) {
  if (bytes.size() != kDescriptionSize) throw std::invalid_argument("description is 31 bytes");
  description_ = bytes;
  return *this;
}

SceneryBuilder& SceneryBuilder::centre(Location centre) {
  header_.setCentre(centre);
  return *this;
}

SceneryBuilder& SceneryBuilder::boundary(std::uint16_t boundary) {
  putLe16(header_.bytes, kBoundaryAt, boundary);
  return *this;
}

// The end offset and the section offsets other than that of Navaids are computed again by build,
// so bytes set there do not last.
SceneryBuilder& SceneryBuilder::headerByte(std::size_t offset, std::uint8_t value) {
  header_.bytes.at(offset) = value;
  return *this;
}

SceneryBuilder& SceneryBuilder::add(SectionKind section, const Record& record) {
  sections_[static_cast<std::size_t>(section)].push_back(record.bytes());
  return *this;
}

SceneryBuilder& SceneryBuilder::add(SectionKind section, std::initializer_list<Record> records) {
  for (const Record& record : records) add(section, record);
  return *this;
}

// Works on a copy of the header, so the builder can be extended and built again.
ByteVector SceneryBuilder::build() const {
  SceneryHeader header = header_;
  ByteVector body(description_);
  for (const SectionLayout& layout : kSections) {
    std::size_t offset = kHeaderSize + body.size();
    // The offset is taken before the records are added, so an empty section's offset points at its
    // end byte. The Navaids offset keeps the value the constructor or headerByte gave it.
    if (layout.kind != SectionKind::Navaids)
      header.setSectionOffset(layout.kind, static_cast<std::uint16_t>(offset));
    for (const ByteVector& record : sections_[static_cast<std::size_t>(layout.kind)])
      body.insert(body.end(), record.begin(), record.end());
    body.push_back(kEndByte);
  }
  // One past the last end byte, which is the file's size. Offsets are stored in 16 bits, so a file
  // has to stay below 65536 bytes for them to hold.
  header.setEndOffset(static_cast<std::uint16_t>(kHeaderSize + body.size()));
  ByteVector file;
  file.reserve(kHeaderSize + body.size());
  for (std::uint8_t byte : header.bytes) file.push_back(byte);
  for (std::uint8_t byte : body) file.push_back(byte);
  return file;
}

void setByteAt(ByteVector& file, std::size_t offset, std::uint8_t value) {
  file.at(offset) = value;
}

void setLe16At(ByteVector& file, std::size_t offset, std::uint16_t value) {
  putLe16(file, offset, value);
}

// A length beyond the file gives a whole copy.
ByteVector truncatedAt(const ByteVector& file, std::size_t length) {
  return ByteVector(file.begin(),
                    file.begin() + static_cast<std::ptrdiff_t>(std::min(length, file.size())));
}

// Follows the header's offset and then each record's own length until the end byte or the end of
// the file. Records of 24 and 40 bytes from offset 100 give 100 and 124, and the walk stops at
// 164. Lengths must not be zero, or the walk would not advance.
std::vector<std::size_t> recordOffsets(const ByteVector& file, SectionKind section) {
  std::vector<std::size_t> offsets;
  std::size_t at = getLe16(file, sectionLayout(section).entryAt);
  while (at < file.size() && file[at] != kEndByte) {
    offsets.push_back(at);
    at += getLe16(file, at + kLengthAt);
  }
  return offsets;
}

}  // namespace scenery::testing
