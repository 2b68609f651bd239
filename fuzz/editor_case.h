// The input of the editor fuzz target: a small header of control bytes that
// chooses the operation and the answers, the selection keys, then the
// scenery file and, for Paste, the CUT file. make_seeds writes inputs of
// this form from typical fixtures; the fuzzer varies every byte of them.
//
//   byte 0     operation: "MADCTPR"[byte % 7]; byte / 7 chooses the names
//              and folders of the run (fuzz_editor.cc), 0 the plain ones
//   byte 1     answers: bit 0 save markers, bit 1 MAP file, bit 2 move the
//              centre (a set bit answers Y, a clear one N); bit 3 lower-case
//              keys
//   byte 2     0: the whole key script; n > 0: the script ends after n - 1
//              keys, so the run meets the end of its input at some question;
//              in the batch form, with bit 6 of byte 1, the group's numbers
//              (kGivenPoints)
//   byte 1     bit 4: the batch form (--operation and the answers as
//              options); bit 5: with --dry-run; bit 6: the group given as
//              numbers instead of by markers
//   byte 3     number of selection keys, at most kMaxSelectionKeys
//   byte 4-5   length of the scenery file, little-endian
//   then       the selection keys (each byte picks one of kSelectionKeys),
//              the scenery file, and the rest: the CUT file under Paste,
//              under any other operation an old TOWN.BAK
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fuzzing {

inline constexpr char kOperationKeys[] = "MADCTPR";
inline constexpr char kSelectionKeys[] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ?\x1b";
inline constexpr std::size_t kControlSize = 6;
inline constexpr std::size_t kMaxSelectionKeys = 24;

struct EditorCase {
  char operation = 'M';
  std::size_t names = 0;
  bool saveMarkers = true;
  bool mapFile = false;
  bool moveCentre = false;
  bool lowerCase = false;
  bool batch = false;
  bool dryRun = false;
  bool givenGroup = false;
  std::size_t keyLimit = 0;  // 0: all keys
  std::string selectionKeys;
  std::vector<std::uint8_t> scenery;
  std::vector<std::uint8_t> extra;  // the CUT file, or an old backup

  bool hasCutFile() const { return operation == 'C' || operation == 'T' || operation == 'P'; }
  bool asksMap() const {
    return operation == 'D' || operation == 'T' || operation == 'P' || operation == 'R';
  }
};

inline std::optional<EditorCase> decodeCase(std::span<const std::uint8_t> input) {
  if (input.size() < kControlSize) return std::nullopt;
  EditorCase c;
  c.operation = kOperationKeys[input[0] % 7];
  c.names = input[0] / 7;
  c.saveMarkers = input[1] & 1;
  c.mapFile = input[1] & 2;
  c.moveCentre = input[1] & 4;
  c.lowerCase = input[1] & 8;
  c.batch = input[1] & 16;
  c.dryRun = input[1] & 32;
  c.givenGroup = input[1] & 64;
  c.keyLimit = input[2];
  std::size_t keyCount = input[3] % (kMaxSelectionKeys + 1);
  std::size_t sceneryLength = input[4] | static_cast<std::size_t>(input[5]) << 8;
  input = input.subspan(kControlSize);
  if (input.size() < keyCount) return std::nullopt;
  for (std::uint8_t key : input.first(keyCount))
    c.selectionKeys.push_back(kSelectionKeys[key % (sizeof kSelectionKeys - 1)]);
  input = input.subspan(keyCount);
  if (input.size() < sceneryLength) sceneryLength = input.size();
  c.scenery.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(sceneryLength));
  c.extra.assign(input.begin() + static_cast<std::ptrdiff_t>(sceneryLength), input.end());
  return c;
}

inline std::vector<std::uint8_t> encodeCase(const EditorCase& c) {
  std::string operations = kOperationKeys;
  std::string selection = kSelectionKeys;
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>(operations.find(c.operation) + 7 * c.names));
  out.push_back(static_cast<std::uint8_t>(c.saveMarkers | c.mapFile << 1 | c.moveCentre << 2 |
                                          c.lowerCase << 3 | c.batch << 4 | c.dryRun << 5 |
                                          c.givenGroup << 6));
  out.push_back(static_cast<std::uint8_t>(c.keyLimit));
  out.push_back(static_cast<std::uint8_t>(c.selectionKeys.size()));
  out.push_back(static_cast<std::uint8_t>(c.scenery.size()));
  out.push_back(static_cast<std::uint8_t>(c.scenery.size() >> 8));
  for (char key : c.selectionKeys) out.push_back(static_cast<std::uint8_t>(selection.find(key)));
  out.insert(out.end(), c.scenery.begin(), c.scenery.end());
  out.insert(out.end(), c.extra.begin(), c.extra.end());
  return out;
}

// The keys of the run, question by question, as a user would type them.
inline std::string keyScript(const EditorCase& c, const std::string& cutWord) {
  auto key = [&](char k) {
    return static_cast<char>(c.lowerCase && k >= 'A' && k <= 'Z' ? k - 'A' + 'a' : k);
  };
  std::string keys(1, key(c.operation));
  if (c.hasCutFile()) keys += cutWord + "\n";
  keys += key(c.saveMarkers ? 'Y' : 'N');
  for (char k : c.selectionKeys) keys += key(k);
  keys += '\r';
  if (c.asksMap()) keys += key(c.mapFile ? 'Y' : 'N');
  if (c.operation == 'A') keys += key(c.moveCentre ? 'Y' : 'N');
  if (c.keyLimit > 0 && c.keyLimit - 1 < keys.size()) keys.resize(c.keyLimit - 1);
  return keys;
}

// The batch form's arguments for the case, the scenery's name last.
inline std::vector<std::string> batchArguments(const EditorCase& c, const std::string& scenery,
                                               const std::string& cutWord) {
  static constexpr const char* kOptions[] = {"move", "move-all", "delete", "copy",
                                             "cut",  "paste",    "reorder"};
  std::vector<std::string> arguments;
  std::string operations = kOperationKeys;
  arguments.push_back(std::string("--operation=") + kOptions[operations.find(c.operation)]);
  if (c.hasCutFile()) arguments.push_back("--cut-file=" + cutWord);
  if (c.givenGroup) {
    // Points about the seeds' town, from byte 2: a rectangle of its size,
    // a shift of up to 15 units each way.
    auto point = [](int u, int v) {
      return std::to_string(16384 + u) + ".25:" + std::to_string(16384 + v) + ".5";
    };
    int size = static_cast<int>(c.keyLimit);
    int corner = 80 + size % 40;
    bool rectangle = c.operation == 'M' || c.operation == 'D' || c.operation == 'C' ||
                     c.operation == 'T' || c.operation == 'R';
    if (rectangle)
      arguments.push_back("--rectangle=" + point(corner, corner) + "," +
                          point(corner + size, corner + size / 2));
    if (c.operation == 'M' || c.operation == 'A') {
      arguments.push_back("--from=" + point(150, 150));
      arguments.push_back("--to=" + point(150 + size % 31 - 15, 150 + size / 8 % 31 - 15));
    }
    if (c.operation == 'C' || c.operation == 'T' || c.operation == 'P')
      arguments.push_back("--key-point=" + point(150 + size % 7, 150));
  } else {
    arguments.push_back(c.saveMarkers ? "--keep-markers" : "--drop-markers");
  }
  if (c.asksMap()) arguments.push_back(c.mapFile ? "--map" : "--no-map");
  if (c.operation == 'A') arguments.push_back(c.moveCentre ? "--move-centre" : "--keep-centre");
  if (c.dryRun) arguments.push_back("--dry-run");
  arguments.push_back(scenery);
  return arguments;
}

}  // namespace fuzzing
