// Fuzz target: a whole editor run in one process, on an arbitrary scenery
// file and, under Paste, an arbitrary CUT file, with the operation, the
// answers and the selection keys taken from the input (editor_case.h).
//
// Besides the sanitizers, the target checks what a run leaves on disk and
// traps when it is wrong:
// - after "All done": the new scenery file (and a CUT file written) lists
//   without damage and holds its own length in its header; the old file is
//   the backup; no working file is left; a MAP file exactly when asked for;
//   and each section of the new file holds what the operation makes of the
//   source's section (sectionsFollowTheOperation);
// - after any other end: the scenery file, a Paste's CUT file, an old
//   backup and an older CUT file of a Copy's or Cut's name are
//   byte-identical, and nothing is left but the files a failed
//   run keeps (a failed Reorder's second pass leaves its intermediate file
//   and the temporary cut file, and with them its MAP file).
//
// Every run works in one private directory, made once per process. With
// KELDRIN_FUZZ_VERBOSE set in the environment, each run's exit status and
// message line go to the error output.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "editor/control/batch_run.h"
#include "editor/control/main_loop.h"
#include "editor/control/program_options.h"
#include "editor/control/undo.h"
#include "editor/screens/console_device.h"
#include "editor/screens/real_terminal.h"
#include "files/posix_file_system.h"
#include "fuzz/editor_case.h"
#include "fuzz/editor_checks.h"
#include "lister/scenery_lister.h"
#include "scenery/byte_order.h"
#include "scenery/layout.h"

namespace {

// The editor's real screen model on a console that is no terminal: the keys
// are a script; the screen's bytes are kept, for a look into an input.
class ScriptConsole final : public keldrin::ConsoleDevice {
 public:
  explicit ScriptConsole(std::string keys) : keys_(std::move(keys)) {}

  bool keyboardIsTerminal() const override { return false; }
  bool screenIsTerminal() const override { return false; }
  bool errorsOnScreen() const override { return false; }
  void enterRawMode() override {}
  void leaveRawMode() override {}
  void watchEvents() override {}
  void stopWatchingEvents() override {}
  KeyWait waitForKey(int) override { return KeyWait::kEnded; }
  unsigned char takeKey() override { return 0; }
  void discardTyped() override {}
  keldrin::ByteSource& scriptBytes() override { return keys_; }
  std::optional<keldrin::WindowSize> windowSize() override { return std::nullopt; }
  bool takeEvent(keldrin::ConsoleEvent) override { return false; }
  void stopUntilContinued() override {}
  int writeScreen(std::string_view bytes) override {
    screen_.append(bytes);
    return 0;
  }
  int writeError(std::string_view bytes) override { return writeScreen(bytes); }

  // The text written at the message line (row 24) last.
  std::string messageLine() const {
    std::size_t start = screen_.rfind("\x1b[24;1H");
    if (start == std::string::npos) return {};
    start = screen_.find_first_not_of(' ', start + 7);
    if (start == std::string::npos) return {};
    return screen_.substr(start, screen_.find('\x1b', start) - start);
  }

 private:
  keldrin::StringByteSource keys_;
  std::string screen_;
};

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Names = std::set<std::string>;

[[noreturn]] void violated(const char* what, const std::string& name) {
  std::fprintf(stderr, "fuzz_editor: %s: %s\n", what, name.c_str());
  __builtin_trap();
}

void check(bool holds, const char* what, const std::string& name) {
  if (!holds) violated(what, name);
}

fs::path& workDirectory() {
  static fs::path directory;
  return directory;
}

void removeWorkDirectory() {
  std::error_code ignored;
  fs::remove_all(workDirectory(), ignored);
}

// The process's private directory, made once and made the working
// directory; removed when the process exits.
void enterWorkDirectory() {
  if (!workDirectory().empty()) return;
  std::string pattern = (fs::temp_directory_path() / "keldrin-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0)
    violated("cannot make the work directory", pattern);
  workDirectory() = pattern;
  std::atexit(removeWorkDirectory);
}

void put(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  check(static_cast<bool>(out), "cannot write", name);
}

Bytes get(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Names filesLeft() {
  Names names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename());
  return names;
}

void clearDirectory() {
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
}

std::FILE* nullOutput() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

// A file the editor wrote: it lists without damage, and its header holds
// its length.
void checkWritten(const std::string& name) {
  Bytes file = get(name);
  check(file.size() >= scenery::kHeaderSize, "written file shorter than a header", name);
  check(scenery::getLe16(file, scenery::kEndOffsetAt) == file.size(),
        "end offset is not the file's length", name);
  check(lister::listScenery(name.c_str(), nullOutput(), nullOutput(),
                            lister::DescriptionBytes::Exact) == lister::kExitSuccess,
        "written file does not list cleanly", name);
}

using Records = std::vector<Bytes>;

// The records of a section as the editor reads them: from the header's
// entry to the end byte. Only for a file the editor read to its end.
Records sectionRecords(const Bytes& file, scenery::SectionKind kind) {
  Records records;
  std::size_t at = scenery::getLe16(file, scenery::sectionLayout(kind).entryAt);
  while (at < file.size() && file[at] != scenery::kEndByte) {
    if (at + scenery::kRecordHeadSize > file.size()) violated("record head past the end", "");
    std::size_t length = scenery::getLe16(file, at + scenery::kLengthAt);
    if (length < scenery::kRecordHeadSize || at + length > file.size())
      violated("record past the end of a file the editor read", "");
    records.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                         file.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  return records;
}

// A Navaids record as the destination receives it: a VOR's u in whole
// units. The field may run past a short record, whose missing bytes read
// as zero and are not written.
Bytes asWrittenToDestination(Bytes record, scenery::SectionKind kind) {
  const auto& navaids = scenery::sectionLayout(scenery::SectionKind::Navaids);
  if (kind != scenery::SectionKind::Navaids || record.size() <= scenery::kNavaidKindAt ||
      scenery::navaidKind(record) != scenery::kNavaidVor)
    return record;
  Bytes field(4, 0);
  for (std::size_t i = 0; i < 4 && navaids.uAt + i < record.size(); ++i)
    field[i] = record[navaids.uAt + i];
  scenery::putLe32(field, 0, scenery::wholeUnits(scenery::getLe32(field, 0)));
  for (std::size_t i = 0; i < 4 && navaids.uAt + i < record.size(); ++i)
    record[navaids.uAt + i] = field[i];
  return record;
}

bool isSubsequence(const Records& part, const Records& whole) {
  std::size_t next = 0;
  for (const Bytes& record : whole)
    if (next < part.size() && part[next] == record) ++next;
  return next == part.size();
}

// What each operation makes of a section, whatever the group: Copy writes
// every record unchanged, Move and Move All keep their number, Delete and
// Cut keep some in their order, Paste puts the source's records unchanged
// after the pasted ones, Reorder permutes them. Left-out markers change
// the Objects section, which is then held only to the weakest rule.
void sectionsFollowTheOperation(const fuzzing::EditorCase& c, const Bytes& written) {
  for (const scenery::SectionLayout& layout : scenery::kSections) {
    const std::string name = layout.name;
    Records before = sectionRecords(c.scenery, layout.kind);
    for (Bytes& record : before) record = asWrittenToDestination(record, layout.kind);
    Records after = sectionRecords(written, layout.kind);
    bool markersLeftOut = layout.kind == scenery::SectionKind::Objects && !c.saveMarkers;
    if (markersLeftOut && c.operation != 'P') {
      check(isSubsequence(after, before) || c.operation == 'M' || c.operation == 'A' ||
                c.operation == 'R',
            "a section gained records", name);
      continue;
    }
    switch (c.operation) {
      case 'C':
        check(after == before, "Copy changed a section", name);
        break;
      case 'M':
      case 'A':
        check(after.size() == before.size(), "a move changed the number of records", name);
        break;
      case 'D':
      case 'T':
        check(isSubsequence(after, before), "records not kept in order", name);
        break;
      case 'P':
        if (!markersLeftOut) {
          check(after.size() >= before.size() &&
                    Records(after.end() - static_cast<std::ptrdiff_t>(before.size()),
                            after.end()) == before,
                "Paste changed the source's records", name);
        }
        break;
      case 'R':
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        check(after == before, "Reorder is not a permutation", name);
        break;
    }
  }
}

void checkFinished(const fuzzing::EditorCase& c, const Names& left,
                   const std::optional<scenery::GivenGroup>& given) {
  const std::string scenery = fuzzing::kSceneryFile;
  Names expected = {scenery, "TOWN.BAK"};
  checkWritten(scenery);
  sectionsFollowTheOperation(c, get(scenery));
  fuzz::EditorOutputs outputs{get(scenery), {}, given, std::nullopt, scenery};
  if (c.operation == 'C' || c.operation == 'T') outputs.cut = get(fuzzing::kCutFile);
  if (left.count("TOWN.MAP") == 1) {
    Bytes map = get("TOWN.MAP");
    outputs.map = std::string(map.begin(), map.end());
  }
  std::string fault = fuzz::finishedRunFault(c, outputs);
  if (!fault.empty()) violated("a finished run", fault);
  fault = fuzz::mapFault(c, outputs);
  if (!fault.empty()) violated("the MAP file", fault);
  check(get("TOWN.BAK") == c.scenery, "the backup is not the old scenery file", "TOWN.BAK");
  if (c.hasCutFile()) expected.insert(fuzzing::kCutFile);
  if (c.operation == 'C' || c.operation == 'T') checkWritten(fuzzing::kCutFile);
  if (c.operation == 'P')
    check(get(fuzzing::kCutFile) == c.extra, "the pasted CUT file changed", fuzzing::kCutFile);
  if (c.asksMap() && c.mapFile) expected.insert("TOWN.MAP");
  for (const std::string& name : left)
    check(expected.count(name) == 1, "file left after a finished run", name);
  for (const std::string& name : expected)
    check(left.count(name) == 1, "file missing after a finished run", name);
}

void checkAbandoned(const fuzzing::EditorCase& c, bool hadBackup, bool hadCut, Names left) {
  check(get(fuzzing::kSceneryFile) == c.scenery, "scenery file changed by a failed run",
        fuzzing::kSceneryFile);
  left.erase(fuzzing::kSceneryFile);
  if (c.operation == 'P') {
    check(get(fuzzing::kCutFile) == c.extra, "CUT file changed by a failed Paste",
          fuzzing::kCutFile);
    left.erase(fuzzing::kCutFile);
  } else if (hadBackup) {
    check(get("TOWN.BAK") == c.extra, "old backup changed by a failed run", "TOWN.BAK");
    left.erase("TOWN.BAK");
  }
  if (hadCut) {
    check(get(fuzzing::kCutFile) == c.extra, "older CUT file changed by a failed run",
          fuzzing::kCutFile);
    left.erase(fuzzing::kCutFile);
  }
  if (!left.empty()) violated("working file left after a failed run", *left.begin());
}

// --undo twice after an edit: the old file comes back, then the new one.
void checkUndoTwice(const Bytes& old) {
  Bytes edited = get(fuzzing::kSceneryFile);
  const Bytes* const steps[] = {&old, &edited};
  for (const Bytes* expected : steps) {
    keldrin::UndoOutcome outcome =
        keldrin::undoLastEdit(files::systemFileSystem(), fuzzing::kSceneryArgument);
    check(outcome.status == 0, "--undo refused after an edit", outcome.message);
    check(get(fuzzing::kSceneryFile) == *expected, "--undo did not exchange the files",
          fuzzing::kSceneryFile);
    check(get("TOWN.BAK") == (expected == &old ? edited : old), "--undo lost the edit", "TOWN.BAK");
  }
}

// The same case as options: a finished run is held to what the screen's
// run is, with every section and type selected; a dry run changes nothing.
void runBatch(fuzzing::EditorCase c, bool hadBackup, bool hadCut) {
  keldrin::ProgramCommand command = keldrin::readProgramCommand(fuzzing::batchArguments(c));
  if (command.action != keldrin::ProgramAction::Batch)
    violated("the batch arguments are refused", command.usageError);
  keldrin::BatchOutcome outcome = keldrin::runWithoutScreen(
      files::systemFileSystem(), fuzzing::kSceneryArgument, command.answers);
  if (std::getenv("KELDRIN_FUZZ_VERBOSE") != nullptr)
    std::fprintf(stderr, "batch status %d: %s%s\n", outcome.status, outcome.summary.c_str(),
                 outcome.failure.c_str());
  check((outcome.status == 0) == outcome.failure.empty(), "the failure and the status disagree",
        outcome.failure);
  Names left = filesLeft();
  if (c.dryRun || outcome.status != 0) return checkAbandoned(c, hadBackup, hadCut, left);
  c.selectionKeys.clear();
  if (c.givenGroup) c.saveMarkers = true;  // no marker is looked for
  checkFinished(c, left, command.answers.givenGroup);
  std::string fault = fuzz::diffFault(c, c.scenery, get(fuzzing::kSceneryFile), outcome.summary);
  if (!fault.empty()) violated("the diff and the summary disagree", fault);
  // The summary's last line names the files the run wrote.
  bool namesCut = outcome.summary.find(", CUT file GROUP.CUT") != std::string::npos;
  bool namesMap = outcome.summary.find(", MAP file TOWN.MAP") != std::string::npos;
  check(namesCut == (c.operation == 'C' || c.operation == 'T'), "the summary's CUT file",
        outcome.summary);
  check(namesMap == (left.count("TOWN.MAP") == 1), "the summary's MAP file", outcome.summary);
  checkUndoTwice(c.scenery);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<fuzzing::EditorCase> decoded = fuzzing::decodeCase({data, size});
  if (!decoded) return -1;  // too short to say what to do: not worth keeping
  const fuzzing::EditorCase& c = *decoded;
  enterWorkDirectory();
  clearDirectory();
  put(fuzzing::kSceneryFile, c.scenery);
  bool hadBackup = false;
  bool hadCut = false;
  if (c.operation == 'P') {
    put(fuzzing::kCutFile, c.extra);
  } else if (!c.extra.empty()) {
    put("TOWN.BAK", c.extra);
    hadBackup = true;
    // A Copy or Cut finds an older CUT file of the name it is given.
    if (c.operation == 'C' || c.operation == 'T') {
      put(fuzzing::kCutFile, c.extra);
      hadCut = true;
    }
  }
  if (c.batch) {
    runBatch(c, hadBackup, hadCut);
    clearDirectory();
    return 0;
  }
  ScriptConsole console(fuzzing::keyScript(c));
  int status = 0;
  {
    keldrin::RealTerminal terminal(console);
    status = keldrin::runEditor(terminal, files::systemFileSystem(), {fuzzing::kSceneryArgument});
  }
  // For looking into an input: how the run ended.
  if (std::getenv("KELDRIN_FUZZ_VERBOSE") != nullptr)
    std::fprintf(stderr, "status %d: %s\n", status, console.messageLine().c_str());
  // The message line tells how the run ended, as the status does.
  bool allDone = console.messageLine().starts_with("All done");
  if (allDone != (status == 0))
    violated("the message line and the status disagree", console.messageLine());
  Names left = filesLeft();
  if (status == 0)
    checkFinished(c, left, std::nullopt);
  else
    checkAbandoned(c, hadBackup, hadCut, left);
  clearDirectory();
  return 0;
}
