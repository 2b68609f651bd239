// The group operations, once: their numbers, the names both programs give
// them, the editor's menu key and command-line name. A Reorder is a Cut
// pass and a Paste pass with the reorder flag set, so it has no number of
// its own here.
#pragma once

#include <array>
#include <cstdint>

namespace scenery {

// The operations a pass carries out, with the editor's numbers.
enum class Operation : std::uint8_t {
  Move = 1,
  Delete = 2,
  Copy = 3,
  Cut = 4,
  Paste = 5,
  MoveAll = 7,
};

struct OperationName {
  const char* name;     // "Move All", as the lister names it
  const char* option;   // "move-all", the value of --operation
  char key;             // 'A', the option menu's key
  Operation operation;  // the first pass's operation
  bool reorder;         // a Reorder: a Cut pass, then a Paste pass
};

// Every operation the editor offers, in the order the lister and the
// command line name them.
inline constexpr std::array<OperationName, 7> kOperationNames = {{
    {"Move", "move", 'M', Operation::Move, false},
    {"Move All", "move-all", 'A', Operation::MoveAll, false},
    {"Delete", "delete", 'D', Operation::Delete, false},
    {"Copy", "copy", 'C', Operation::Copy, false},
    {"Cut", "cut", 'T', Operation::Cut, false},
    {"Paste", "paste", 'P', Operation::Paste, false},
    {"Reorder", "reorder", 'R', Operation::Cut, true},
}};

// Under Move All and Paste every record of a selected section belongs to
// the group, wherever it lies.
constexpr bool takesEveryLocation(Operation operation) {
  return operation == Operation::MoveAll || operation == Operation::Paste;
}

}  // namespace scenery
