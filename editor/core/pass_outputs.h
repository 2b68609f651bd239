// What a pass writes: the new scenery file (the destination), under Copy
// and Cut the CUT file, and on request the MAP file. Each is written under
// a fresh temporary name beside the file it is to replace (a Reorder's
// temporary cut file without any name), so every file of those names stays
// as it was until the commit. The commit puts them all in place in one
// order, only once every one is complete; a run that ends any other way (a
// failure, <ESC>, an interrupt, a fault of the editor) leaves nothing of
// them, as each output removes itself unless committed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/core/pass_inputs.h"
#include "editor/core/record_io.h"
#include "files/file_system.h"
#include "files/leftover_temporaries.h"
#include "files/pending_file.h"
#include "scenery/layout.h"
#include "scenery/record_stream.h"

namespace keldrin {

// The kinds of MAP text: a failed write ends the run with the site of its
// kind; a section head's failure shows at the next line or at the finish.
enum class MapText { Title, Line, SectionHead };

class PassOutputs {
 public:
  // Leftover temporaries at the outputs' names are looked for in the
  // listings `leftovers` keeps.
  PassOutputs(files::FileSystem& system, scenery::RecordBuffer& record,
              files::LeftoverTemporaries& leftovers);
  PassOutputs(const PassOutputs&) = delete;
  PassOutputs& operator=(const PassOutputs&) = delete;

  // Each creates its output empty or ends the run with the failed open.
  // The destination is to replace `target` in `folder` and gets the owner
  // and mode of `original`; `name` is the name its failures show.
  void createDestination(const files::Folder& folder, const std::string& target,
                         const std::string& name, const files::FileStatus& original);
  void createCut(const std::string& name);
  // A Reorder's temporary cut file, read back by its second pass only:
  // without a name, in `folder` beside the scenery `sceneryName`; `label`
  // is the name failures show.
  void createTemporaryCut(const files::Folder& folder, const std::string& sceneryName,
                          const std::string& label);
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

  // The final headers replace the placeholders.
  void finish(const scenery::SceneryHeader& destinationHeader,
              const scenery::SceneryHeader& cutHeader);
  // A Reorder's first pass: its destination becomes the source of `next`
  // and its temporary cut file the CUT file `next` reads; its MAP file is
  // completed and waits for the commit of the next pass.
  void passOn(PassInputs& next, const std::string& sourceName);
  // Writes out what the destination's buffer holds and gives its
  // descriptor, still the destination's, to read back what the pass wrote:
  // a dry run's diff. 0 or the error.
  [[nodiscard]] int writtenDestination(int& fd);
  // Every output written out, forced to stable storage, given its mode and
  // closed, each step checked.
  void complete();
  // Ends the run unless every output's folder is still where it was
  // opened, so that nothing is put in place in a folder moved away.
  void checkFolders(PassOutputs* earlier) const;
  // Puts the completed outputs in place: the CUT and MAP files (and the MAP
  // file of `earlier`, a Reorder's first pass) under their names, then the
  // scenery's old file kept as `backup`, then the destination over the
  // scenery's name, then the directories synced. A failure before the
  // scenery is replaced puts every name back as it was, the older
  // backup's too, and ends the run. Once the scenery is replaced the edit
  // is made: a directory that could not be synced then makes the warning
  // returned, else empty.
  std::string commit(const std::string& backup, PassOutputs* earlier);

 private:
  [[noreturn]] void failMap();

  files::FileSystem& system_;
  files::PendingFile destinationFile_;
  std::string destinationName_;
  files::PendingFile cutFile_;
  bool cutCreated_ = false;
  bool cutNamed_ = false;
  files::PendingFile mapFile_;
  std::string mapName_;
  bool mapCreated_ = false;
  RecordWriter destinationWriter_;
  RecordWriter cutWriter_;
};

}  // namespace keldrin
