// What a pass writes: the new scenery file (the destination), under Copy
// and Cut the CUT file, and on request the MAP file. The object removes
// every output it created unless commit() put them in place, so a run that
// ends any other way (a failure, <ESC>, an interrupt, a fault of the editor)
// leaves no trace of the pass.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/pass_inputs.h"
#include "scenery/file_io.h"
#include "scenery/layout.h"
#include "scenery/record_stream.h"

namespace keldrin {

// Where commit() puts the destination.
struct Placement {
  std::string name;    // the name the destination takes
  std::string backup;  // the name the file it replaces keeps; empty: it replaces none
  // Deleted first: used-up or stale files of an earlier pass.
  std::vector<std::string> consumed;
};

// The kinds of MAP text: a failed write ends the run with the site of its
// kind; a section head's failure shows at the next line or at the finish.
enum class MapText { Title, Line, SectionHead };

class PassOutputs {
 public:
  explicit PassOutputs(scenery::RecordBuffer& record);
  ~PassOutputs();
  PassOutputs(const PassOutputs&) = delete;
  PassOutputs& operator=(const PassOutputs&) = delete;

  // Each creates its output empty or ends the run with the failed open.
  void createDestination(const std::string& name);
  void createCut(const std::string& name);
  void createMap(const std::string& name);
  bool hasCut() const { return cut_.created; }
  bool hasMap() const { return map_.created; }

  // Record writes, from the record buffer; a failure ends the run.
  scenery::RecordWriter& destination() { return destinationWriter_; }
  scenery::RecordWriter& cut() { return cutWriter_; }
  // A header as every output holds it: its description at 42 and its first
  // section at 73, whatever shape the source had.
  void writeDestinationHeader(const scenery::SceneryHeader& header);
  void writeCutHeader(const scenery::SceneryHeader& header);
  void writeMap(std::string_view text, MapText kind);

  // The final headers replace the placeholders; every output is flushed
  // to stable storage and closed, each close checked.
  void finish(const scenery::SceneryHeader& destinationHeader,
              const scenery::SceneryHeader& cutHeader);
  // Puts the finished outputs in place. From its start nothing is removed
  // any more: should a rename fail, the finished file stays beside the
  // scenery file.
  void commit(const Placement& placement);

 private:
  struct Output {
    scenery::OutputFile file;
    std::string name;
    bool created = false;
  };
  void create(Output& output, const std::string& name, const char* what);
  void remove(Output& output);

  Output destination_;
  Output cut_;
  Output map_;
  StreamFailure destinationFailure_;
  StreamFailure cutFailure_;
  scenery::RecordWriter destinationWriter_;
  scenery::RecordWriter cutWriter_;
  bool committed_ = false;
};

}  // namespace keldrin
