#include "lister/scenery_lister.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "scenery/coordinates.h"
#include "scenery/layout.h"

// The file is read as a stream: the description and every section are
// reached by seeking to their offsets, and each record is read into the one
// record buffer. Offsets are positions in the file as it is, so a file
// longer than the format's 65535 bytes is listed like any other: its tail
// is read only where a record or the description text runs on past offset
// 65535, since no offset can point there.

namespace lister {
namespace {

using scenery::Bytes;
using scenery::kRecordBufferSize;
using scenery::kRecordHeadSize;
using scenery::SectionKind;
using scenery::SectionLayout;

constexpr char kSeparator[] =
    "============================================================================\n";
static_assert(sizeof kSeparator == 76 + 2);

// Every field a listing line reads lies within a record's first this many
// bytes.
constexpr std::size_t listedFieldsEnd() {
  std::size_t end = std::max(scenery::kObjectKindAt + 2, scenery::kMarkerTypeAt + 1);
  for (const SectionLayout& section : scenery::kSections)
    end = std::max({end, section.uAt + 4, section.vAt + 4});
  return end;
}
constexpr std::size_t kListedFieldsEnd = listedFieldsEnd();
static_assert(kListedFieldsEnd <= kRecordBufferSize);

// The file being listed and where its listing and messages go.
struct Listing {
  const char* fileName;
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
  DescriptionBytes description;
  bool damaged = false;
  // The one record buffer: a record head and the largest body.
  std::array<std::uint8_t, kRecordBufferSize> record{};
};

// Messages go to `err` after what the listing holds so far, so that both
// appear in order on a terminal. A failed flush leaves the error flag of
// `out` set, which the caller checks.
void flushBeforeMessage(std::FILE* out) {
  std::fflush(out);
}

// Reports damage or a failed read in a part of the file ("Rivers section",
// "description text"); the listing goes on.
[[gnu::format(printf, 3, 4)]] void reportDamage(Listing& listing, const char* part,
                                                const char* format, ...) {
  flushBeforeMessage(listing.out);
  std::fprintf(listing.err, "SCNLIST: %s: ", part);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(listing.err, format, arguments);
  va_end(arguments);
  std::fputc('\n', listing.err);
  listing.damaged = true;
}

// The name of a section in messages: "Timing Gates section".
class SectionPart {
 public:
  explicit SectionPart(const SectionLayout& section) {
    std::snprintf(text_.data(), text_.size(), "%s section", section.name);
  }
  const char* c_str() const { return text_.data(); }

 private:
  std::array<char, 32> text_{};
};

void writeDescriptionByte(const Listing& listing, int byte) {
  // C0 controls, DEL and the C1 controls (0x9B starts a sequence on some
  // terminals just as ESC [ does).
  bool control = byte < 32 || (byte >= 127 && byte < 160);
  if (control && listing.description == DescriptionBytes::EscapeControls)
    std::fprintf(listing.out, "\\x%02X", static_cast<unsigned>(byte));
  else
    std::fputc(byte, listing.out);
}

// Copies the description text up to its zero byte or the end of the file.
void listDescription(Listing& listing, std::uint16_t offset) {
  if (std::fseek(listing.in, offset, SEEK_SET) != 0) {
    reportDamage(listing, "description text", "cannot seek to file offset %u: %s", offset,
                 std::strerror(errno));
    return;
  }
  int byte;
  while ((byte = std::getc(listing.in)) != EOF && byte != 0) writeDescriptionByte(listing, byte);
  if (std::ferror(listing.in)) {
    reportDamage(listing, "description text", "read failed: %s", std::strerror(errno));
    std::clearerr(listing.in);
  }
}

void listHeaderFields(const Listing& listing, const scenery::SceneryHeader& header) {
  scenery::Location centre = header.centre();
  std::fprintf(listing.out, "\nScenery Center Location = %6.4lf:%6.4lf, ",
               scenery::rawToWorking(centre.u), scenery::rawToWorking(centre.v));
  std::fprintf(listing.out, "\nBoundary = %d miles\n",
               static_cast<int>(scenery::boundaryMiles(header.boundary())));
}

// The text after a record's position: the kind of a navaid or an object.
const char* recordName(SectionKind kind, Bytes record) {
  switch (kind) {
    case SectionKind::Navaids:
      return scenery::navaidName(scenery::navaidKind(record), scenery::markerType(record));
    case SectionKind::TimingGates:
      return scenery::isCoarseOnly(kind, record) ? " SEE Object" : "";
    case SectionKind::Objects:
      return scenery::objectKindName(scenery::objectKind(record));
    default:
      return "";
  }
}

unsigned long coarseText(scenery::CoarseWord coarse) {
  return scenery::coarseDisplay(static_cast<std::uint16_t>(coarse));
}

void listRecord(const Listing& listing, SectionKind kind, std::int16_t number, Bytes record) {
  if (scenery::isCoarseOnly(kind, record)) {
    std::fprintf(listing.out, "[%4d] Loc = %lu:%lu ", number,
                 coarseText(scenery::recordCoarseU(record)),
                 coarseText(scenery::recordCoarseV(record)));
  } else {
    scenery::Location at = scenery::recordLocation(kind, record);
    std::fprintf(listing.out, "[%4d] Loc = %6.4lf:%6.4lf ", number, scenery::rawToWorking(at.u),
                 scenery::rawToWorking(at.v));
  }
  std::fputs(recordName(kind, record), listing.out);
  std::fputc('\n', listing.out);
}

enum class ReadOutcome { Record, SectionEnd, Damaged };

// Explains a head read that came up short at `at` without the end byte.
void reportShortHead(Listing& listing, const SectionPart& part, long at, bool firstOfSection,
                     std::size_t got) {
  if (std::ferror(listing.in)) {
    reportDamage(listing, part.c_str(), "read failed at file offset %ld: %s", at,
                 std::strerror(errno));
    std::clearerr(listing.in);
  } else if (got == 0 && firstOfSection) {
    reportDamage(listing, part.c_str(), "section offset %ld is at or past the end of the file", at);
  } else if (got == 0) {
    reportDamage(listing, part.c_str(), "the file ends at offset %ld before the section's end byte",
                 at);
  } else {
    reportDamage(listing, part.c_str(),
                 "record head at file offset %ld is cut short by the end of the file; the "
                 "section's end byte is missing",
                 at);
  }
}

// Reads the record at file offset `at`, where the stream stands, into the
// record buffer; its length is left in `length`.
ReadOutcome readRecord(Listing& listing, const SectionPart& part, long at, bool firstOfSection,
                       std::uint16_t& length) {
  std::uint8_t* record = listing.record.data();
  std::size_t got = std::fread(record, 1, kRecordHeadSize, listing.in);
  // The end byte ends the section also when the head read reached the end
  // of the file: the last section's end byte is the file's last byte.
  if (got > 0 && record[scenery::kKindAt] == scenery::kEndByte) return ReadOutcome::SectionEnd;
  if (got < kRecordHeadSize) {
    reportShortHead(listing, part, at, firstOfSection, got);
    return ReadOutcome::Damaged;
  }
  length = scenery::recordLength(listing.record);
  if (!scenery::validRecordLength(length)) {
    reportDamage(listing, part.c_str(), "record length %u at file offset %ld is outside 7..%zu",
                 length, at, kRecordBufferSize);
    return ReadOutcome::Damaged;
  }
  std::size_t bodySize = length - kRecordHeadSize;
  if (std::fread(record + kRecordHeadSize, 1, bodySize, listing.in) != bodySize) {
    if (std::ferror(listing.in)) {
      reportDamage(listing, part.c_str(), "read failed at file offset %ld: %s", at,
                   std::strerror(errno));
      std::clearerr(listing.in);
    } else {
      reportDamage(listing, part.c_str(),
                   "record of length %u at file offset %ld is cut short by the end of the file; "
                   "the section's end byte is missing",
                   length, at);
    }
    return ReadOutcome::Damaged;
  }
  return ReadOutcome::Record;
}

// The record just read, with the fields a short record lacks read as zero
// rather than as what an earlier record left in the buffer.
Bytes listedRecord(Listing& listing, std::uint16_t length) {
  std::size_t listed = std::max<std::size_t>(length, kListedFieldsEnd);
  std::fill(listing.record.begin() + length, listing.record.begin() + listed, 0);
  return Bytes(listing.record.data(), listed);
}

// Lists the records from `offset` to the section's end byte. A damaged
// section ends its listing at the damage; every record read advances the
// file position by at least its 7-byte head, so the listing always ends.
void listRecords(Listing& listing, const SectionLayout& section, std::uint16_t offset) {
  SectionPart part(section);
  if (std::fseek(listing.in, offset, SEEK_SET) != 0) {
    reportDamage(listing, part.c_str(), "cannot seek to file offset %u: %s", offset,
                 std::strerror(errno));
    return;
  }
  long at = offset;
  std::int16_t number = 1;
  std::uint16_t length = 0;
  while (readRecord(listing, part, at, at == offset, length) == ReadOutcome::Record) {
    listRecord(listing, section.kind, number, listedRecord(listing, length));
    at += length;
    number = static_cast<std::int16_t>(number + 1);
  }
}

void listSections(Listing& listing, const scenery::SceneryHeader& header) {
  for (const SectionLayout& section : scenery::kSections) {
    std::fprintf(listing.out, "[%d] %s:\n", section.number, section.name);
    listRecords(listing, section, header.sectionOffset(section.kind));
    std::fputs(kSeparator, listing.out);
  }
}

int listOpenFile(Listing& listing) {
  std::fprintf(listing.out, "\nFile: %s : ", listing.fileName);
  scenery::SceneryHeader header;
  if (std::fread(header.bytes.data(), 1, header.bytes.size(), listing.in) != header.bytes.size()) {
    flushBeforeMessage(listing.out);
    std::fprintf(listing.err, "\nRead Failed to %s", listing.fileName);
    return kExitFailure;
  }
  listDescription(listing, header.descriptionOffset());
  listHeaderFields(listing, header);
  listSections(listing, header);
  return listing.damaged ? kExitFailure : kExitSuccess;
}

}  // namespace

int listScenery(const char* fileName, std::FILE* out, std::FILE* err,
                DescriptionBytes description) {
  std::FILE* in = std::fopen(fileName, "rb");
  if (in == nullptr) {
    int cause = errno;
    flushBeforeMessage(out);
    std::fprintf(err, "Unable to open source file %s : %s\n", fileName, std::strerror(cause));
    return kExitFailure;
  }
  Listing listing{fileName, in, out, err, description};
  int status = listOpenFile(listing);
  if (std::fclose(in) != 0) {
    int cause = errno;
    flushBeforeMessage(out);
    std::fprintf(err, "SCNLIST: cannot close %s: %s\n", fileName, std::strerror(cause));
    status = kExitFailure;
  }
  return status;
}

}  // namespace lister
