// The fixtures of the reliability tests: a town whose group has records in
// every section, a CUT file to paste into it, the keys of each operation,
// and the rules for what a run may leave on disk.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "builders/scenery_builder.h"

namespace scenery::testing {

// The town: boundary markers at (100, 100) and (200, 200), key point
// markers at (150, 150) and (1150, 1150); `extraRecords` more roads and
// objects, half of them inside the group, make it as large as a test needs.
ByteVector town(int extraRecords = 0);
// A CUT file with records in three sections, its reference point at
// (1150, 1150), as a Copy of a group around the later key point writes it.
ByteVector cutFile();

// A file of the same records laid out with the Objects section first and
// the description text after it: the reads of a pass then meet every
// section, and the description, only after the marker scan.
ByteVector objectsFirst(const ByteVector& standard);

struct Operation {
  const char* name;
  char key;
  bool cutFile;  // asks for a CUT file name
  bool asksMap;  // asks "Create MAP file (Y/N)? "
};
inline constexpr Operation kOperations[] = {
    {"Move", 'M', false, false},   {"MoveAll", 'A', false, false}, {"Delete", 'D', false, true},
    {"Copy", 'C', true, false},    {"Cut", 'T', true, true},       {"Paste", 'P', true, true},
    {"Reorder", 'R', false, true},
};
const Operation& operation(char key);

// The keys of a whole run: markers saved, everything selected, a MAP file
// when `map` (where asked), the centre moved under Move All.
std::string keysFor(const Operation& op, bool map);

// The CUT file a run of the operation reads or writes, or "".
std::string cutFileName(const Operation& op);

// The sorted names of the files in a directory.
std::set<std::string> filesIn(const std::string& directory);

}  // namespace scenery::testing
