/*
 * Walks a scenery file's bytes and collects departures from the layout as Problems, going on after
 * damage where it can. The header's offsets are judged first; then one stream reads the sections
 * in turn and hands their whole records to the visitor. Along the way the parts claim the bytes
 * they account for, and once the sections are done the gaps between claims are reported. The list
 * comes back in order of file offset, and problemName() and problemText() put a Problem into
 * words.
 */
#include "scenery/structure_check.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "scenery/record_stream.h"

namespace scenery {
namespace {

// A run of bytes some part of the layout accounts for.
struct Claim {
  std::uint32_t begin;
  std::uint32_t end;
};

// The meaning of value and limit goes with the kind, and problemText() relies on it:
// SectionOutOfOrder has the two offsets there, UnclaimedBytes a count of bytes and no limit.
Problem problemAt(ProblemKind kind, std::size_t offset, std::uint32_t value = 0,
                  std::uint32_t limit = 0, std::optional<SectionKind> section = std::nullopt,
                  std::optional<SectionKind> otherSection = std::nullopt) {
  return {kind, static_cast<std::uint32_t>(offset), section, otherSection, value, limit};
}

// The problems found and the bytes claimed so far.
struct Walk {
  Bytes file;
  std::uint32_t size;
  std::vector<Problem> problems;
  // The header, the description and the nine sections.
  std::array<Claim, 2 + kSectionCount> claims{};
  std::size_t claimCount = 0;

  void claim(std::uint32_t begin, std::uint32_t end) {
    // A part may reach past the file's end; clipped, a claim of 90 to 121 in a file of 100 bytes
    // becomes 90 to 100.
    end = std::min(end, size);
    // Each part claims its bytes once, so the table never fills up.
    if (begin < end && claimCount < claims.size()) claims[claimCount++] = {begin, end};
  }
  void report(Problem problem) { problems.push_back(problem); }
};

std::optional<Problem> descriptionOutside(const SceneryHeader& header, std::uint32_t size) {
  std::uint32_t at = header.descriptionOffset();
  if (at < size) return std::nullopt;
  // The problem is placed at the header field that holds the offset, since the offset itself
  // points at no byte of the file.
  return problemAt(ProblemKind::DescriptionOutsideFile, kDescriptionOffsetAt, at);
}

std::optional<Problem> sectionOutside(const SceneryHeader& header, const SectionLayout& section,
                                      std::uint32_t size) {
  std::uint16_t offset = header.sectionOffset(section.kind);
  if (offset < size) return std::nullopt;
  return problemAt(ProblemKind::SectionOffsetOutsideFile, section.entryAt, offset, 0, section.kind);
}

void checkDescription(Walk& walk, const SceneryHeader& header) {
  if (std::optional<Problem> outside = descriptionOutside(header, walk.size)) {
    walk.report(*outside);
    return;
  }
  std::uint32_t at = header.descriptionOffset();
  std::uint32_t end = at + kDescriptionSize;
  if (end > walk.size) walk.report(problemAt(ProblemKind::DescriptionPastEnd, at));
  walk.claim(at, end);
  // Only the part inside the file is searched, so a text cut short before its zero byte gets two
  // problems, DescriptionPastEnd and the one below. The offset is below the size here, or
  // descriptionOutside() would have ended the check.
  Bytes text = walk.file.subspan(at, std::min(end, walk.size) - at);
  if (std::find(text.begin(), text.end(), 0) == text.end())
    walk.report(problemAt(ProblemKind::DescriptionWithoutZero, at));
}

// Where the section starting at `offset` must end at the latest: the next
// section's start in the file, or the end of the file.
std::optional<SectionKind> nextSectionAfter(const SceneryHeader& header, std::uint32_t offset) {
  std::optional<SectionKind> next;
  for (const SectionLayout& other : kSections) {
    std::uint16_t start = header.sectionOffset(other.kind);
    // Sections that share the given start do not count as next. Of several that share the nearest
    // later start, the first in kSections is kept.
    if (start > offset && (!next || start < header.sectionOffset(*next))) next = other.kind;
  }
  return next;
}

void checkSectionOffsets(Walk& walk, const SceneryHeader& header) {
  // The last section so far whose offset lies in the file.
  std::optional<SectionKind> previous;
  for (const SectionLayout& section : kSections) {
    if (std::optional<Problem> outside = sectionOutside(header, section, walk.size)) {
      walk.report(*outside);
      continue;
    }
    std::uint16_t offset = header.sectionOffset(section.kind);
    for (const SectionLayout& earlier : kSections) {
      if (earlier.kind == section.kind) break;
      if (header.sectionOffset(earlier.kind) == offset) {
        walk.report(problemAt(ProblemKind::SectionsOverlap, section.entryAt, offset, 0,
                              section.kind, earlier.kind));
        // Just the first match is reported: with three sections at one offset, the second and the
        // third each name the first.
        break;
      }
    }
    if (previous && offset < header.sectionOffset(*previous))
      walk.report(problemAt(ProblemKind::SectionOutOfOrder, section.entryAt, offset,
                            header.sectionOffset(*previous), section.kind, *previous));
    // An out-of-order section still becomes the one to compare with: offsets 100, 300, 200, 250
    // give one problem, for 200, because 250 is measured against 200. A section that starts just
    // where the previous one does counts only as an overlap.
    previous = section.kind;
  }
}

// Reads one section's records up to its end byte or the first damage.
void walkSection(Walk& walk, const SceneryHeader& header, const SectionLayout& section,
                 RecordStream& stream, StructureVisitor& visitor) {
  std::uint32_t start = header.sectionOffset(section.kind);
  // checkSectionOffsets() has already reported such an offset.
  if (start >= walk.size) return;
  std::optional<SectionKind> next = nextSectionAfter(header, start);
  std::uint32_t bound = next ? header.sectionOffset(*next) : walk.size;
  // Starts as the verdict for a section that simply runs out; the breaks below change the kind
  // where something else was found, and the one report at the end uses it.
  Problem problem{ProblemKind::MissingEndByte, 0, section.kind, next, 0, next ? bound : 0};
  stream.seek(start);
  for (int number = 1;; ++number) {
    problem.offset = stream.position();
    // Records that fill the space exactly end here: with the next section at 500, a record at 480
    // of length 20 leads to a missing end byte, one of length 21 to RecordPastNextSection below.
    if (next && problem.offset >= bound) break;
    ReadOutcome outcome = stream.readRecord();
    // This is 0 for a short head, which is how problemText() tells a cut head from a cut body.
    problem.value = outcome.length;
    if (outcome.status == ReadStatus::SectionEnd) {
      // Only the end byte itself is claimed, though the stream may have moved up to 7 bytes on;
      // bytes between it and the next claim then show up as unclaimed.
      walk.claim(start, outcome.offset + 1);
      return;
    }
    if (outcome.status == ReadStatus::ShortHead) {
      // With no head byte at all, the file ended just where a record or the end byte was due, so
      // the end byte is what is missing.
      if (outcome.headBytes > 0) problem.kind = ProblemKind::RecordPastEndOfFile;
      break;
    }
    if (outcome.status == ReadStatus::BadLength) {
      problem.kind = ProblemKind::RecordLengthOutOfRange;
      break;
    }
    if (outcome.status == ReadStatus::ShortBody) {
      problem.kind = ProblemKind::RecordPastEndOfFile;
      break;
    }
    // The visitor gets the whole buffer, zeros after the record, and sees a record even if it
    // turns out to cross the bound. The view shows this record only until the next one is read, so
    // a visitor that wants to keep the bytes must copy them.
    visitor.record(section.kind, number, outcome.offset, stream.buffer().bytes());
    if (next && outcome.offset + outcome.length > bound) {
      problem.kind = ProblemKind::RecordPastNextSection;
      break;
    }
  }
  // A damaged section is taken to reach as far as it may, so that its
  // bytes are not reported once more as belonging to no section.
  walk.claim(start, bound);
  walk.report(problem);
}

// Sweeps the claims in order of their start, with the furthest end so far as the mark. Claims of 0
// to 42, 42 to 73, 60 to 70 and 80 to 120 in a file of 120 bytes leave one gap, 7 bytes at 73.
void reportUnclaimed(Walk& walk) {
  std::sort(walk.claims.begin(), walk.claims.begin() + walk.claimCount,
            [](const Claim& a, const Claim& b) { return a.begin < b.begin; });
  std::uint32_t covered = 0;
  auto gap = [&walk](std::uint32_t from, std::uint32_t to) {
    if (from < to) walk.report(problemAt(ProblemKind::UnclaimedBytes, from, to - from));
  };
  for (std::size_t i = 0; i < walk.claimCount; ++i) {
    gap(covered, walk.claims[i].begin);
    covered = std::max(covered, walk.claims[i].end);
  }
  gap(covered, walk.size);
}

class NoVisitor final : public StructureVisitor {
 public:
  void record(SectionKind, int, std::uint32_t, Bytes) override {}
};

}  // namespace

std::vector<Problem> walkStructure(Bytes file, StructureVisitor& visitor) {
  Walk walk{file, static_cast<std::uint32_t>(file.size()), {}};
  if (file.size() > kMaxFileSize)
    walk.report(problemAt(ProblemKind::FileTooLarge, kMaxFileSize, walk.size));
  if (file.size() < kHeaderSize) {
    walk.report(problemAt(ProblemKind::ShortHeader, 0, walk.size));
    return walk.problems;
  }
  SceneryHeader header;
  std::copy_n(file.begin(), kHeaderSize, header.bytes.begin());
  walk.claim(0, kHeaderSize);
  if (header.endOffset() != file.size())
    walk.report(
        {ProblemKind::EndOffsetMismatch, kEndOffsetAt, {}, {}, header.endOffset(), walk.size});
  checkDescription(walk, header);
  checkSectionOffsets(walk, header);
  MemorySource source(file);
  RecordBuffer buffer;
  RecordStream stream(source, buffer);
  for (const SectionLayout& section : kSections)
    walkSection(walk, header, section, stream, visitor);
  reportUnclaimed(walk);
  // Stable, so that problems at the same offset stay in the order they were found, such as
  // DescriptionPastEnd before DescriptionWithoutZero.
  std::stable_sort(walk.problems.begin(), walk.problems.end(),
                   [](const Problem& a, const Problem& b) { return a.offset < b.offset; });
  return walk.problems;
}

std::optional<Problem> firstOffsetOutsideFile(const SceneryHeader& header, std::uint32_t fileSize) {
  std::optional<Problem> first = descriptionOutside(header, fileSize);
  for (const SectionLayout& section : kSections) {
    std::optional<Problem> outside = sectionOutside(header, section, fileSize);
    // Compares the places of the fields in the header, not the offsets they hold: the result is
    // the bad field nearest the file's start.
    if (outside && (!first || outside->offset < first->offset)) first = outside;
  }
  return first;
}

std::vector<Problem> checkStructure(Bytes file) {
  NoVisitor none;
  return walkStructure(file, none);
}

const char* problemName(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::FileTooLarge:
      return "file-too-large";
    case ProblemKind::ShortHeader:
      return "short-header";
    case ProblemKind::EndOffsetMismatch:
      return "end-offset-mismatch";
    case ProblemKind::DescriptionOutsideFile:
      return "description-outside-file";
    case ProblemKind::DescriptionPastEnd:
      return "description-past-end";
    case ProblemKind::DescriptionWithoutZero:
      return "description-without-zero";
    case ProblemKind::SectionOffsetOutsideFile:
      return "section-offset-outside-file";
    case ProblemKind::SectionOutOfOrder:
      return "section-out-of-order";
    case ProblemKind::SectionsOverlap:
      return "sections-overlap";
    case ProblemKind::RecordLengthOutOfRange:
      return "record-length";
    case ProblemKind::RecordPastNextSection:
      return "record-past-next-section";
    case ProblemKind::RecordPastEndOfFile:
      return "record-past-end-of-file";
    case ProblemKind::MissingEndByte:
      return "missing-end-byte";
    case ProblemKind::UnclaimedBytes:
      return "unclaimed-bytes";
  }
  return "unknown";
}

std::string problemText(const Problem& problem) {
  const char* section = problem.section ? sectionLayout(*problem.section).name : "";
  const char* other = problem.otherSection ? sectionLayout(*problem.otherSection).name : "";
  unsigned value = problem.value;
  unsigned limit = problem.limit;
  // Has no initial value, so each kind must fill it in the switch. snprintf() cuts a longer
  // message to 159 characters and a zero.
  char text[160];
  switch (problem.kind) {
    case ProblemKind::FileTooLarge:
      std::snprintf(text, sizeof text, "the file is %u bytes, more than the 65535 offsets reach",
                    value);
      break;
    case ProblemKind::ShortHeader:
      std::snprintf(text, sizeof text,
                    "the header is cut short: the file is %u bytes, the "
                    "header 42",
                    value);
      break;
    case ProblemKind::EndOffsetMismatch:
      std::snprintf(text, sizeof text, "the end offset %u disagrees with the file size %u", value,
                    limit);
      break;
    case ProblemKind::DescriptionOutsideFile:
      std::snprintf(text, sizeof text,
                    "the description offset %u is at or past the end of the file", value);
      break;
    case ProblemKind::DescriptionPastEnd:
      std::snprintf(text, sizeof text, "the description text runs past the end of the file");
      break;
    case ProblemKind::DescriptionWithoutZero:
      std::snprintf(text, sizeof text, "the description text has no zero byte in its 31 bytes");
      break;
    case ProblemKind::SectionOffsetOutsideFile:
      std::snprintf(text, sizeof text, "the %s section offset %u is at or past the end of the file",
                    section, value);
      break;
    case ProblemKind::SectionOutOfOrder:
      std::snprintf(text, sizeof text, "the %s section starts at %u, before the %s section at %u",
                    section, value, other, limit);
      break;
    case ProblemKind::SectionsOverlap:
      std::snprintf(text, sizeof text, "the %s section starts at %u, where the %s section does",
                    section, value, other);
      break;
    case ProblemKind::RecordLengthOutOfRange:
      std::snprintf(text, sizeof text, "%s section: record length %u is outside 7..16391", section,
                    value);
      break;
    case ProblemKind::RecordPastNextSection:
      std::snprintf(text, sizeof text,
                    "%s section: a record of length %u runs past the start of the %s section "
                    "at %u",
                    section, value, other, limit);
      break;
    case ProblemKind::RecordPastEndOfFile:
      if (value == 0)
        std::snprintf(text, sizeof text,
                      "%s section: a record head is cut short by the end of the file", section);
      else
        std::snprintf(text, sizeof text,
                      "%s section: a record of length %u runs past the end of the file", section,
                      value);
      break;
    case ProblemKind::MissingEndByte:
      if (problem.otherSection)
        std::snprintf(text, sizeof text,
                      "%s section: no end byte before the %s section starts at %u", section, other,
                      limit);
      else
        std::snprintf(text, sizeof text, "%s section: the file ends before the section's end byte",
                      section);
      break;
    case ProblemKind::UnclaimedBytes:
      // A value of 1 gives "1 byte belongs to no section", 7 gives "7 bytes belong to no section".
      std::snprintf(text, sizeof text, "%u byte%s belong%s to no section", value,
                    value == 1 ? "" : "s", value == 1 ? "s" : "");
      break;
  }
  return text;
}

}  // namespace scenery
