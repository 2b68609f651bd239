// What a pass writes: the new scenery file (the destination), under Copy
// and Cut the CUT file, and on request the MAP file. The CUT and MAP files
// are written under temporary names beside them and take their names only
// at the commit, so a file of that name stays as it was until then. The
// object removes every output it created unless commit() put them in place:
// a run that ends any other way (a failure, <ESC>, an interrupt, a fault of
// the editor) leaves no trace of the pass.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/record_io.h"
#include "files/file_system.h"
#include "files/output_file.h"
#include "files/pending_file.h"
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
  PassOutputs(files::FileSystem& system, scenery::RecordBuffer& record);
  ~PassOutputs();
  PassOutputs(const PassOutputs&) = delete;
  PassOutputs& operator=(const PassOutputs&) = delete;

  // Each creates its output empty or ends the run with the failed open.
  void createDestination(const std::string& name);
  void createCut(const std::string& name);
  void createMap(const std::string& name);
  bool hasCut() const { return cutCreated_; }
  bool hasMap() const { return mapCreated_; }

  // Record writes, from the record buffer; a failure ends the run.
  RecordWriter& destination() { return destinationWriter_; }
  RecordWriter& cut() { return cutWriter_; }
  // A header as every output holds it: its description at 42 and its first
  // section at 73, whatever shape the source had.
  void writeDestinationHeader(const scenery::SceneryHeader& header);
  void writeCutHeader(const scenery::SceneryHeader& header);
  void writeMap(std::string_view text, MapText kind);

  // The final headers replace the placeholders; every output is flushed
  // to stable storage and closed, each close checked.
  void finish(const scenery::SceneryHeader& destinationHeader,
              const scenery::SceneryHeader& cutHeader);
  // Puts the finished outputs in place: the CUT and MAP files under their
  // names, then the destination as `placement` says. From its start nothing
  // is removed any more: should a rename fail, the finished file stays
  // beside the scenery file.
  void commit(const Placement& placement);

 private:
  [[noreturn]] void failMap();
  void removeIfPresent(const std::string& name);
  void rename(const std::string& from, const std::string& to, bool mayBeMissing);
  void syncDirectoryOf(const std::string& name);

  files::FileSystem& system_;
  files::OutputFile destinationFile_;
  std::string destinationName_;
  bool destinationCreated_ = false;
  files::PendingFile cutFile_;
  bool cutCreated_ = false;
  files::PendingFile mapFile_;
  std::string mapName_;
  bool mapCreated_ = false;
  RecordWriter destinationWriter_;
  RecordWriter cutWriter_;
  bool committed_ = false;
};

}  // namespace keldrin
