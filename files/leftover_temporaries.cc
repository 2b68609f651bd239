/*
 * Keeps one filtered listing per folder and uses it up as targets are matched: listingOf() finds
 * or makes the listing, and remove() takes out of it each name that belongs to a target.
 */
#include "files/leftover_temporaries.h"

#include <algorithm>
#include <utility>

#include "files/errors.h"
#include "files/temporary_file.h"

namespace files {

// The pointer leads into listings_, so it holds only until the next listing is added.
LeftoverTemporaries::Listing* LeftoverTemporaries::listingOf(FileSystem& system,
                                                             const Folder& folder) {
  // Device and file id tell folders apart, so two paths to one folder share a listing.
  const FileStatus& identity = folder.status();
  for (Listing& listing : listings_)
    if (listing.device == identity.device && listing.fileId == identity.fileId) return &listing;
  std::vector<std::string> names;
  // A folder that cannot be listed is tried again at the next call.
  if (system.listNames(folder.entry("."), names) != 0) return nullptr;
  std::erase_if(names, [](const std::string& name) { return !hasTemporaryShape(name); });
  listings_.push_back({identity.device, identity.fileId, std::move(names)});
  return &listings_.back();
}

bool LeftoverTemporaries::remove(FileSystem& system, const Folder& folder,
                                 std::span<const std::string> targets) {
  Listing* listing = listingOf(system, folder);
  if (listing == nullptr) return false;
  bool removed = false;
  std::erase_if(listing->candidates, [&](const std::string& name) {
    bool ours = std::any_of(targets.begin(), targets.end(), [&](const std::string& target) {
      return isTemporaryNameOf(name, target);
    });
    // Stays a candidate, as a later call may bring its target.
    if (!ours) return false;
    FileStatus status;
    Entry leftover = folder.entry(name);
    // Only files: a directory or link of such a name is not ours.
    if (system.linkStatus(leftover, status) == 0 && status.isRegular())
      removed |= system.unlink(leftover) == 0;  // tidying only
    // Dropped even when the unlink failed or the name was no regular file, so it isn't tried
    // again.
    return true;
  });
  return removed;
}

}  // namespace files
