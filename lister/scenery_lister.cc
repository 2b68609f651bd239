#include "lister/scenery_lister.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "lister/fixed_decimal.h"
#include "lister/source_file.h"
#include "scenery/coordinates.h"
#include "scenery/layout.h"
#include "scenery/record_stream.h"
#include "scenery/shown_text.h"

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
using scenery::ReadStatus;
using scenery::SectionKind;
using scenery::SectionLayout;

// The reason given for a header cut short by the end of the file.
constexpr char kUnexpectedEnd[] = "Unexpected end of file";

constexpr char kSeparator[] =
    "============================================================================\n";
static_assert(sizeof kSeparator == 76 + 2);

// The file being listed and where its listing and messages go.
struct Listing {
  // The name as the listing shows it, and as messages do.
  std::string listedName;
  std::string messageName;
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
  DescriptionBytes description;
  bool damaged = false;
  // The one record buffer; a record's bytes past its end read as zero.
  scenery::RecordBuffer record;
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

// Copies the description text up to its zero byte or the end of the file.
void listDescription(Listing& listing, std::uint16_t offset) {
  if (std::fseek(listing.in, offset, SEEK_SET) != 0) {
    reportDamage(listing, "description text", "cannot seek to file offset %u: %s", offset,
                 std::strerror(errno));
    return;
  }
  // Read whole first: a character's bytes are shown or escaped together.
  std::string text;
  int byte;
  while ((byte = std::getc(listing.in)) != EOF && byte != 0) text += static_cast<char>(byte);
  if (listing.description == DescriptionBytes::EscapeControls) text = scenery::shownText(text);
  std::fputs(text.c_str(), listing.out);
  if (std::ferror(listing.in)) {
    reportDamage(listing, "description text", "read failed: %s", std::strerror(errno));
    std::clearerr(listing.in);
  }
}

void listHeaderFields(const Listing& listing, const scenery::SceneryHeader& header) {
  scenery::Location centre = header.centre();
  // "\nScenery Center Location = %6.4lf:%6.4lf, "
  LineWriter(listing.out)
      .text("\nScenery Center Location = ")
      .fixed(scenery::rawToWorking(centre.u), 6, 4)
      .text(":")
      .fixed(scenery::rawToWorking(centre.v), 6, 4)
      .text(", ")
      .write();
  std::fprintf(listing.out, "\nBoundary = %d miles\n",
               static_cast<int>(scenery::boundaryMiles(header.boundary())));
}

// What separates a record's position from its name: one space, and a
// second before the name of a Timing Gates SEE object.
const char* nameSeparator(SectionKind kind, Bytes record) {
  bool see = kind == SectionKind::TimingGates && scenery::isSeeObjectRecord(kind, record);
  return see ? "  " : " ";
}

unsigned long coarseText(scenery::CoarseWord coarse) {
  return scenery::coarseDisplay(static_cast<std::uint16_t>(coarse));
}

void listRecord(const Listing& listing, SectionKind kind, std::int16_t number, Bytes record) {
  // "[%4d] Loc = %lu:%lu " or "[%4d] Loc = %6.4lf:%6.4lf ", the name, "\n"
  LineWriter line(listing.out);
  line.text("[").integer(number, 4).text("] Loc = ");
  if (scenery::isCoarseOnly(kind, record)) {
    line.integer(static_cast<long>(coarseText(scenery::recordCoarseU(record))), 0)
        .text(":")
        .integer(static_cast<long>(coarseText(scenery::recordCoarseV(record))), 0);
  } else {
    scenery::Location at = scenery::recordLocation(kind, record);
    line.fixed(scenery::rawToWorking(at.u), 6, 4)
        .text(":")
        .fixed(scenery::rawToWorking(at.v), 6, 4);
  }
  line.text(nameSeparator(kind, record))
      .text(scenery::recordKindName(kind, record))
      .text("\n")
      .write();
}

// The listed file as the record stream's source. A failed read leaves its
// error number here and the stream's error flag cleared, so the next
// section is read afresh.
class FileSource final : public scenery::ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}

  std::size_t read(scenery::MutableBytes into) override {
    std::size_t got = std::fread(into.data(), 1, into.size(), file_);
    error_ = 0;
    if (got < into.size() && std::ferror(file_)) {
      error_ = errno;
      std::clearerr(file_);
    }
    return got;
  }
  bool seek(std::uint32_t offset) override {
    error_ = std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 ? 0 : errno;
    return error_ == 0;
  }
  int error() const override { return error_; }

 private:
  std::FILE* file_;
  int error_ = 0;
};

// Explains what stopped a section's listing before its end byte.
void reportDamagedRead(Listing& listing, const SectionPart& part,
                       const scenery::ReadOutcome& outcome, bool firstOfSection) {
  long at = static_cast<long>(outcome.offset);
  if (outcome.error != 0) {
    reportDamage(listing, part.c_str(), "read failed at file offset %ld: %s", at,
                 std::strerror(outcome.error));
    return;
  }
  switch (outcome.status) {
    case ReadStatus::ShortHead:
      if (outcome.headBytes == 0 && firstOfSection)
        return reportDamage(listing, part.c_str(),
                            "section offset %ld is at or past the end of the file", at);
      if (outcome.headBytes == 0)
        return reportDamage(listing, part.c_str(),
                            "the file ends at offset %ld before the section's end byte", at);
      return reportDamage(listing, part.c_str(),
                          "record head at file offset %ld is cut short by the end of the "
                          "file; the section's end byte is missing",
                          at);
    case ReadStatus::BadLength:
      return reportDamage(listing, part.c_str(),
                          "record length %u at file offset %ld is outside 7..%zu", outcome.length,
                          at, kRecordBufferSize);
    case ReadStatus::ShortBody:
      return reportDamage(listing, part.c_str(),
                          "record of length %u at file offset %ld is cut short by the end of "
                          "the file; the section's end byte is missing",
                          outcome.length, at);
    case ReadStatus::Record:
    case ReadStatus::SectionEnd:
      return;
  }
}

// Lists the records from `offset` to the section's end byte. A damaged
// section ends its listing at the damage; every record read advances the
// file position by at least its 7-byte head, so the listing always ends.
void listRecords(Listing& listing, scenery::RecordStream& stream, const SectionLayout& section,
                 std::uint16_t offset) {
  SectionPart part(section);
  if (!stream.seek(offset)) {
    reportDamage(listing, part.c_str(), "cannot seek to file offset %u: %s", offset,
                 std::strerror(stream.source().error()));
    return;
  }
  std::int16_t number = 1;
  for (;;) {
    scenery::ReadOutcome outcome = stream.readRecord();
    if (outcome.status == ReadStatus::SectionEnd) return;
    if (!outcome.isRecord())
      return reportDamagedRead(listing, part, outcome, outcome.offset == offset);
    listRecord(listing, section.kind, number, stream.buffer().bytes());
    number = static_cast<std::int16_t>(number + 1);
  }
}

void listSections(Listing& listing, const scenery::SceneryHeader& header) {
  FileSource source(listing.in);
  scenery::RecordStream stream(source, listing.record);
  for (const SectionLayout& section : scenery::kSections) {
    std::fprintf(listing.out, "[%d] %s:\n", section.number, section.name);
    listRecords(listing, stream, section, header.sectionOffset(section.kind));
    std::fputs(kSeparator, listing.out);
  }
}

int listOpenFile(Listing& listing) {
  std::fprintf(listing.out, "\nFile: %s : ", listing.listedName.c_str());
  scenery::SceneryHeader header;
  if (std::fread(header.bytes.data(), 1, header.bytes.size(), listing.in) != header.bytes.size()) {
    const char* reason = std::ferror(listing.in) ? std::strerror(errno) : kUnexpectedEnd;
    flushBeforeMessage(listing.out);
    std::fprintf(listing.err, "\nRead Failed to %s: %s\n", listing.messageName.c_str(), reason);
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
  std::uint64_t size = 0;
  int cause = 0;
  std::FILE* in = openSourceFile(fileName, size, cause);
  if (in == nullptr) {
    flushBeforeMessage(out);
    std::fprintf(err, "Unable to open source file %s : %s\n", scenery::shownText(fileName).c_str(),
                 sourceErrorText(cause).c_str());
    return kExitFailure;
  }
  return listOpenScenery(fileName, in, out, err, description);
}

int listOpenScenery(const char* fileName, std::FILE* in, std::FILE* out, std::FILE* err,
                    DescriptionBytes description) {
  // Messages may reach a terminal wherever the listing goes.
  std::string messageName = scenery::shownText(fileName);
  std::string listedName =
      description == DescriptionBytes::EscapeControls ? messageName : std::string(fileName);
  Listing listing{listedName, messageName, in, out, err, description, false, {}};
  int status = listOpenFile(listing);
  if (std::fclose(in) != 0) {
    int cause = errno;
    flushBeforeMessage(out);
    std::fprintf(err, "SCNLIST: cannot close %s: %s\n", listing.messageName.c_str(),
                 std::strerror(cause));
    status = kExitFailure;
  }
  return status;
}

}  // namespace lister
