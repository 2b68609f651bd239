// The temporaries that killed runs left beside the files a run writes,
// found with one listing of each folder for the whole run: a run over many
// sceneries of one folder lists it once, not once for each scenery and
// each output, which over a folder of thousands of names made the run's
// time grow with the square of their number.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/folder.h"

namespace files {

class LeftoverTemporaries {
 public:
  // Removes from `folder` the temporaries of `targets` (last components
  // there) that are regular files; for a caller that holds the lock of the
  // runs that make them, so that any there are a killed run's. The folder
  // is listed the first time it is asked for, and only the names of a
  // temporary's shape are kept; a later call for it matches its targets
  // against those, and each name is dealt with once. So a temporary is
  // found when it was there at that first listing: a run that left one
  // later, while this run went on, is tidied by the next run on its file.
  // Best effort; true when a file was removed.
  bool remove(FileSystem& system, const Folder& folder, std::span<const std::string> targets);

 private:
  struct Listing {
    std::uint64_t device = 0;
    std::uint64_t fileId = 0;
    // The names of a temporary's shape not yet dealt with.
    std::vector<std::string> candidates;
  };

  Listing* listingOf(FileSystem& system, const Folder& folder);

  std::vector<Listing> listings_;
};

}  // namespace files
