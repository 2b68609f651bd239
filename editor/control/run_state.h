// The state of one editor run: the operation, its flags, the three header
// copies, the selection, the record buffer, the working files and their
// streams, the markers and the counters. One Run lives for the whole run;
// nothing in it is allocated per record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editor/screens/category_selection.h"
#include "editor/screens/terminal.h"
#include "scenery/coordinates.h"
#include "scenery/file_io.h"
#include "scenery/layout.h"
#include "scenery/record_stream.h"

namespace keldrin {

enum class OperationCode : std::int16_t {
  None = 0,  // only while the option menu waits for a key
  Move = 1,
  Delete = 2,
  Copy = 3,
  Cut = 4,      // also the first pass of a Reorder
  Paste = 5,    // also the second pass of a Reorder
  Reorder = 6,  // only inside the option menu, which turns it into Cut
  MoveAll = 7,
};

// Ends a run: thrown by the abort path and by failed opens, caught in the
// editor's entry point, which returns the status.
struct RunEnded {
  int status;
};

// A copy of a marker record's first 31 bytes. The filled flag is kept
// apart, so that a marker whose kind byte is 0 still fills its slot; an
// emptied slot keeps its bytes, and so its Location.
struct MarkerSlot {
  std::array<std::uint8_t, scenery::kMarkerSlotSize> bytes{};
  bool filled = false;

  scenery::Location location() const;
};

struct MarkerSet {
  MarkerSlot boundary1;
  MarkerSlot boundary2;
  MarkerSlot keyPoint1;
  MarkerSlot keyPoint2;
};

struct GroupExtent {
  double uMin = 0;
  double uMax = 0;
  double vMin = 0;
  double vMax = 0;
};

struct MoveDelta {
  double du = 0;
  double dv = 0;
};

// Every file name of a run, all derived from the scenery file name.
struct FileNames {
  std::string scenery;       // as given, ".SC1" added when it has no '.'
  std::string base;          // up to its last '.'
  std::string source;        // the scenery file, or the intermediate file
  std::string destination;   // base + ".$$$"
  std::string intermediate;  // base + ".###"
  std::string backup;        // base + ".BAK"
  std::string cut;           // typed name + ".CUT", or the temporary cut file
  std::string map;           // base + ".MAP"
};

inline constexpr const char* kTemporaryCutFile = "KELDRIN.$$$";

// A stream's failure: the message in the failure form, then the abort path.
class StreamFailureMessage : public scenery::StreamFailureHandler {
 public:
  enum class Form { SourceRead, CutRead, DestinationWrite, CutWrite };
  StreamFailureMessage(class Run& run, Form form) : run_(run), form_(form) {}
  [[noreturn]] void streamFailed(int site, int error) override;

 private:
  Run& run_;
  Form form_;
};

// The largest number of records one section can hold: a file of 65535
// bytes less its header, description and end bytes, in 7-byte records.
inline constexpr std::size_t kMaxSectionRecords =
    (scenery::kMaxFileSize - scenery::kStandardNavaidsOffset - scenery::kSectionCount) /
    scenery::kRecordHeadSize;

class Run {
 public:
  explicit Run(Terminal& terminal);
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Terminal& screen;

  // The operation and its flags.
  OperationCode operation = OperationCode::None;
  bool reorder = false;
  bool saveMarkers = false;
  bool mapOpen = false;
  // Files this run created, the only ones the abort path may delete.
  bool destinationCreated = false;
  bool cutCreated = false;

  // The header copies of a pass.
  scenery::SceneryHeader sourceHeader;
  scenery::SceneryHeader workingHeader;
  scenery::SceneryHeader cutHeader;

  CategorySelection selection;

  // The one record buffer and the streams over it.
  scenery::RecordBuffer record;
  bool navaidsPass = false;

  FileNames names;
  scenery::InputFile sourceFile;
  scenery::OutputFile destinationFile;
  scenery::InputFile cutInputFile;
  scenery::OutputFile cutOutputFile;
  scenery::OutputFile mapFile;

  StreamFailureMessage sourceFailure{*this, StreamFailureMessage::Form::SourceRead};
  StreamFailureMessage cutReadFailure{*this, StreamFailureMessage::Form::CutRead};
  StreamFailureMessage destinationFailure{*this, StreamFailureMessage::Form::DestinationWrite};
  StreamFailureMessage cutWriteFailure{*this, StreamFailureMessage::Form::CutWrite};
  scenery::RecordReader source;
  scenery::RecordWriter destination;
  scenery::RecordReader cutReader;
  scenery::RecordWriter cutWriter;

  // The group.
  MarkerSet markers;
  GroupExtent extent;
  MoveDelta delta;

  // Progress and numbering.
  std::array<std::uint16_t, scenery::kSectionCount> sectionCounts{};
  std::array<std::uint16_t, scenery::kObjectTypeCount> typeCounts{};
  // Indexed by old record number from 1: whether a Reorder moves the record.
  std::array<std::uint8_t, kMaxSectionRecords + 1> reorderFlags{};

  bool isCopyOrCut() const {
    return operation == OperationCode::Copy || operation == OperationCode::Cut;
  }
};

}  // namespace keldrin
