// The structural check of a scenery file held in memory: every place where
// the file leaves the layout, with its byte offset. The walk that finds
// them also hands each record it reads to a visitor, so a caller that
// wants the records and the problems reads the file once. Nothing is
// printed; problemText words a problem for a message.
//
// Each section is read from its offset up to the start of the section that
// follows it in the file (or the end of the file), so damage in one section
// is reported there and does not run on into the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scenery/byte_order.h"
#include "scenery/layout.h"

namespace scenery {

enum class ProblemKind : std::uint8_t {
  FileTooLarge,              // value: the file's size
  ShortHeader,               // value: the file's size
  EndOffsetMismatch,         // value: the header's end offset; limit: the file's size
  DescriptionOutsideFile,    // value: the description offset
  DescriptionPastEnd,        // the 31 bytes run past the end of the file
  DescriptionWithoutZero,    // no zero byte among its 31 bytes
  SectionOffsetOutsideFile,  // value: the section's offset
  SectionOutOfOrder,         // value: its offset; limit: the earlier section's
  SectionsOverlap,           // value: the offset both sections start at
  RecordLengthOutOfRange,    // value: the length
  RecordPastNextSection,     // value: the length; limit: where the next section starts
  RecordPastEndOfFile,       // value: the length, 0 for a head cut short
  MissingEndByte,            // limit: where the next section starts, 0 at the end of the file
  UnclaimedBytes,            // value: how many bytes
};

struct Problem {
  ProblemKind kind;
  // Where in the file: the header field for a wrong offset, else the first
  // byte concerned.
  std::uint32_t offset = 0;
  // The section concerned, and for a problem between two the other one.
  std::optional<SectionKind> section;
  std::optional<SectionKind> otherSection;
  std::uint32_t value = 0;
  std::uint32_t limit = 0;
};

// A short stable name for scripts: "record-length", "missing-end-byte".
const char* problemName(ProblemKind kind);
// The problem in words, without its offset: "Rivers section: record length
// 6 is outside 7..16391".
std::string problemText(const Problem& problem);

// Receives what a walk over the file finds, in section order.
class StructureVisitor {
 public:
  // A whole record; `bytes` holds it at its start and reads zero past its
  // end for at least the 64 bytes of a record buffer's field area.
  virtual void record(SectionKind section, int number, std::uint32_t offset, Bytes bytes) = 0;

 protected:
  ~StructureVisitor() = default;
};

// Every problem of the file, ordered by offset; each record to `visitor`.
std::vector<Problem> walkStructure(Bytes file, StructureVisitor& visitor);
// Every problem of the file, ordered by offset.
std::vector<Problem> checkStructure(Bytes file);
// Of the header alone: the first of its description and section offsets
// (by the offset of its field) that lies outside a file of `fileSize`
// bytes, as checkStructure reports it. What an editor must refuse, since
// the new file would lose the records such an offset stands for.
std::optional<Problem> firstOffsetOutsideFile(const SceneryHeader& header, std::uint32_t fileSize);

}  // namespace scenery
