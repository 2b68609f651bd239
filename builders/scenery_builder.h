// Builds scenery files from readable values, so that each test fixture
// shows what it holds: header fields, a description text and the records of
// each section with their kind, length and position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "scenery/coordinates.h"
#include "scenery/layout.h"

namespace scenery::testing {

// One whole unit of a raw coordinate.
inline constexpr RawCoordinate kUnit = 65536;

// A Location in whole units.
inline Location at(int u, int v) {
  return {u * kUnit, v * kUnit};
}

using ByteVector = std::vector<std::uint8_t>;

// One record of any section: a head and a body, with setters for fields.
class Record {
 public:
  // A record of the given length (at least the 7-byte head), body zero.
  explicit Record(std::uint16_t length, std::uint8_t kind = 1);

  Record& kind(std::uint8_t kind);
  Record& byteAt(std::size_t offset, std::uint8_t value);
  Record& le16At(std::size_t offset, std::uint16_t value);
  Record& le32At(std::size_t offset, std::int32_t value);
  Record& coarse(CoarseWord u, CoarseWord v);
  // Fills the body (after the head) with a recognisable pattern.
  Record& fillBody(std::uint8_t seed);
  // Stores a body Location and its coarse words, as the editor computes them.
  Record& bodyLocation(SectionKind section, Location location);
  // Sets the coarse words as a coarse-only record holds its position.
  Record& coarseLocation(Location location);

  const ByteVector& bytes() const { return bytes_; }

 private:
  ByteVector bytes_;
};

// Ordinary records of each section, with their position in the body.
Record plainRecord(SectionKind section, Location location, std::uint16_t length = 0);
// Navaids: a navaid of the given kind; beacons and SEE objects take their
// position in the coarse words.
Record navaid(std::uint8_t navaidKind, Location location, std::uint8_t markerType = 0,
              std::uint16_t length = 24);
// Timing Gates: a gate (length 57) or a SEE object (any other length).
Record timingGate(Location location);
Record timingSeeObject(Location location, std::uint16_t length = 34);
// Objects of a given kind; markers are kinds 0x20/0x21 and 0x22/0x23.
Record object(std::uint16_t objectKind, Location location, std::uint16_t length = 35);

// The default length of an ordinary record of the section.
std::uint16_t defaultLength(SectionKind section);

// A whole scenery file in the standard shape: header, description, nine
// sections each closed by the end byte; the header's offsets computed.
class SceneryBuilder {
 public:
  SceneryBuilder();

  SceneryBuilder& description(const std::string& text);
  SceneryBuilder& descriptionBytes(const ByteVector& bytes);  // exactly 31
  SceneryBuilder& centre(Location centre);
  SceneryBuilder& boundary(std::uint16_t boundary);
  SceneryBuilder& headerByte(std::size_t offset, std::uint8_t value);
  SceneryBuilder& add(SectionKind section, const Record& record);
  SceneryBuilder& add(SectionKind section, std::initializer_list<Record> records);

  ByteVector build() const;

 private:
  SceneryHeader header_;
  ByteVector description_;
  std::vector<ByteVector> sections_[kSectionCount];
};

// Byte surgery on a built file.
void setByteAt(ByteVector& file, std::size_t offset, std::uint8_t value);
void setLe16At(ByteVector& file, std::size_t offset, std::uint16_t value);
ByteVector truncatedAt(const ByteVector& file, std::size_t length);

// Where each record of a built file starts, section by section.
std::vector<std::size_t> recordOffsets(const ByteVector& file, SectionKind section);

}  // namespace scenery::testing
