// Fuzz target: a whole editor run in one process, on an arbitrary scenery
// file and, under Paste, an arbitrary CUT file, with the operation, the
// answers and the selection keys taken from the input (editor_case.h).
//
// Besides the sanitizers, the target checks what a run leaves on disk and
// traps when it is wrong:
// - after "All done": the new scenery file (and a CUT file written) lists
//   without damage and holds its own length in its header; the old file is
//   the backup; no working file is left; a MAP file exactly when asked for,
//   whose lines say what became of every record (editor_checks.h); each
//   section of the new file holds what the operation makes of the source's
//   section (sectionsFollowTheOperation), exactly so with everything
//   selected; after the batch form, the diff of the backup and the new
//   file agrees with the summary, and --undo twice exchanges the files;
// - after any other end: the scenery file, a Paste's CUT file, an old
//   backup and an older CUT file of a Copy's or Cut's name are
//   byte-identical, and nothing is left but what was there before.
//
// Every run works in a sandbox inside one private directory, made once per
// process, beside a watched folder with a victim file. Byte 0 of the input
// chooses the run's names (runNames): odd ones (spaces, a leading dash,
// UTF-8 and bytes that are not, a very long name, dots), a subfolder, the
// scenery named through a link or in a folder reached through one, and a
// link to the victim at the backup's, the CUT file's or the MAP file's
// name. After every run, links the run had no reason to replace lead where
// they did, those at an output's name were replaced and not written
// through, and nothing outside the sandbox changed or appeared. With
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

// What lies outside the sandbox, beside it: a victim file that links in
// the sandbox lead to. No run may change it or add to its folder.
const Bytes kVictim = {'v', 'i', 'c', 't', 'i', 'm', '\n'};

// The process's private directory, made once, removed when the process
// exits: the sandbox "box", the working directory of every run, and the
// watched folder "outside" beside it.
void enterWorkDirectory() {
  if (!workDirectory().empty()) return;
  std::string pattern = (fs::temp_directory_path() / "keldrin-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) violated("cannot make the work directory", pattern);
  workDirectory() = pattern;
  std::atexit(removeWorkDirectory);
  fs::create_directory(workDirectory() / "box");
  fs::create_directory(workDirectory() / "outside");
  put((workDirectory() / "outside" / "victim").string(), kVictim);
  if (chdir((workDirectory() / "box").c_str()) != 0) violated("cannot enter the sandbox", pattern);
}

// Nothing outside the sandbox was written: the work directory holds the
// two folders, the watched one its victim alone, unchanged.
void checkOutside() {
  Names top;
  for (const auto& entry : fs::directory_iterator(workDirectory()))
    top.insert(entry.path().filename());
  check(top == Names{"box", "outside"}, "a file appeared beside the sandbox", *top.begin());
  Names outside;
  for (const auto& entry : fs::directory_iterator(workDirectory() / "outside"))
    outside.insert(entry.path().filename());
  check(outside == Names{"victim"}, "a file appeared in the watched folder", *outside.begin());
  check(get((workDirectory() / "outside" / "victim").string()) == kVictim,
        "the victim outside the sandbox was written", "victim");
}

// Every entry of the sandbox, folders and links included, by its path
// from the sandbox; links are not followed.
Names filesLeft() {
  Names names;
  for (const auto& entry : fs::recursive_directory_iterator("."))
    names.insert(entry.path().string().substr(2));
  return names;
}

void clearDirectory() {
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
}

// The names of one run inside the sandbox: as the user gives them, and
// the paths, without links, of the files they lead to.
struct RunNames {
  std::string argument;  // the scenery as given
  std::string cutWord;   // the CUT file as typed
  std::string scenery;   // the file edited
  std::string backup;
  std::string cut;
  std::string map;
  std::string title;    // the scenery's name as the MAP file's title has it
  std::string cutName;  // the CUT and MAP files as the summary names them
  std::string mapName;
  std::vector<std::string> folders;
  // Links made before the run: name, target. One may lead to the victim.
  std::vector<std::pair<std::string, std::string>> links;
};

bool hasExtension(const std::string& name) {
  std::size_t slash = name.rfind('/');
  return name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

// The names derived as the editor documents them: ".SC1" and ".CUT" added
// to a name without an extension, the others after the base name.
RunNames derivedNames(const std::string& argument, const std::string& cutWord,
                      const std::string& folder) {
  RunNames n;
  n.argument = argument;
  n.cutWord = cutWord;
  n.title = hasExtension(argument) ? argument : argument + ".SC1";
  std::string base = hasExtension(argument) ? argument.substr(0, argument.rfind('.')) : argument;
  bool endsInCut = cutWord.size() >= 4 && (cutWord.ends_with(".CUT") || cutWord.ends_with(".cut"));
  n.cutName = endsInCut ? cutWord : cutWord + ".CUT";
  n.mapName = base + ".MAP";
  // The files' own paths: the given folder part replaced by the folder
  // that holds them, when it is reached through a link.
  auto real = [&](std::string name) {
    if (name.starts_with("./")) name.erase(0, 2);
    std::size_t slash = name.rfind('/');
    return folder.empty() || slash == std::string::npos ? name : folder + name.substr(slash);
  };
  n.scenery = real(n.title);
  n.backup = real(base + ".BAK");
  n.cut = real(n.cutName);
  n.map = real(n.mapName);
  return n;
}

// Byte 0 of the input chooses among these; 0 is the plain case.
RunNames runNames(std::size_t choice) {
  const std::string victim = "../outside/victim";
  switch (choice % 13) {
    case 1:
      // The screen reads the CUT file's name as one word.
      return derivedNames("MY TOWN", "MY-GROUP", "");
    case 2:
      return derivedNames("./-TOWN", "./-GROUP", "");
    case 3:
      return derivedNames("T\xC3\x96WN", "GR\xC3\x9CPPE", "");
    case 4:
      return derivedNames("T\xFFWN", "G\xFE\x80", "");
    case 5:
      return derivedNames(std::string(240, 'L'), std::string(240, 'G'), "");
    case 6:
      return derivedNames("my.town.v2.SC1", "my.group.CUT", "");
    case 7: {
      RunNames n = derivedNames("sub/TOWN", "sub/GROUP", "");
      n.folders = {"sub"};
      return n;
    }
    case 8: {
      // The scenery named through a link: edited where the link leads,
      // its backup beside it; the link stays.
      RunNames n = derivedNames("TOWN", "GROUP", "");
      n.folders = {"sub"};
      n.links = {{"TOWN.SC1", "sub/REAL.SC1"}};
      n.scenery = "sub/REAL.SC1";
      n.backup = "sub/REAL.BAK";
      return n;
    }
    case 9:
    case 10:
    case 11: {
      // A link at an output's name, to the victim: replaced, never
      // written through.
      RunNames n = derivedNames("TOWN", "GROUP", "");
      const std::string& name = choice % 13 == 9 ? n.backup : choice % 13 == 10 ? n.cut : n.map;
      n.links = {{name, victim}};
      return n;
    }
    case 12: {
      RunNames n = derivedNames("lnk/TOWN", "lnk/GROUP", "real");
      n.folders = {"real"};
      n.links = {{"lnk", "real"}};
      return n;
    }
    default:
      return derivedNames("TOWN", "GROUP", "");
  }
}

bool isLinkedName(const RunNames& n, const std::string& name) {
  for (const auto& link : n.links)
    if (link.first == name) return true;
  return false;
}

// The folders and links of the run, and the entries they make.
Names makeLayout(const RunNames& n) {
  Names made;
  for (const std::string& folder : n.folders) {
    fs::create_directory(folder);
    made.insert(folder);
  }
  for (const auto& [name, target] : n.links) {
    fs::create_symlink(target, name);
    made.insert(name);
  }
  return made;
}

// The links made before the run that it had no reason to replace still
// lead where they did.
void checkLinksKept(const RunNames& n, const Names& replaced) {
  for (const auto& [name, target] : n.links) {
    if (replaced.count(name) == 1) {
      check(!fs::is_symlink(name), "an output written through a link", name);
      continue;
    }
    check(fs::is_symlink(name) && fs::read_symlink(name) == target, "a link changed", name);
  }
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

void checkFinished(const fuzzing::EditorCase& c, const RunNames& n, const Names& made,
                   const Names& left, const std::optional<scenery::GivenGroup>& given) {
  Names expected = made;
  expected.insert({n.scenery, n.backup});
  checkWritten(n.scenery);
  sectionsFollowTheOperation(c, get(n.scenery));
  fuzz::EditorOutputs outputs{get(n.scenery), {}, given, std::nullopt, n.title};
  if (c.operation == 'C' || c.operation == 'T') outputs.cut = get(n.cut);
  if (c.asksMap() && c.mapFile && left.count(n.map) == 1) {
    Bytes map = get(n.map);
    outputs.map = std::string(map.begin(), map.end());
  }
  std::string fault = fuzz::finishedRunFault(c, outputs);
  if (!fault.empty()) violated("a finished run", fault);
  fault = fuzz::mapFault(c, outputs);
  if (!fault.empty()) violated("the MAP file", fault);
  check(get(n.backup) == c.scenery, "the backup is not the old scenery file", n.backup);
  Names replaced = {n.scenery, n.backup};
  if (c.hasCutFile()) expected.insert(n.cut);
  if (c.operation == 'C' || c.operation == 'T') {
    checkWritten(n.cut);
    replaced.insert(n.cut);
  }
  if (c.operation == 'P') check(get(n.cut) == c.extra, "the pasted CUT file changed", n.cut);
  if (c.asksMap() && c.mapFile) {
    expected.insert(n.map);
    replaced.insert(n.map);
  }
  for (const std::string& name : left)
    check(expected.count(name) == 1, "file left after a finished run", name);
  for (const std::string& name : expected)
    check(left.count(name) == 1, "file missing after a finished run", name);
  checkLinksKept(n, replaced);
}

void checkAbandoned(const fuzzing::EditorCase& c, const RunNames& n, Names made, bool hadBackup,
                    bool hadCut, Names left) {
  check(get(n.scenery) == c.scenery, "scenery file changed by a failed run", n.scenery);
  left.erase(n.scenery);
  if (c.operation == 'P') {
    check(get(n.cut) == c.extra, "CUT file changed by a failed Paste", n.cut);
    left.erase(n.cut);
  } else if (hadBackup) {
    check(get(n.backup) == c.extra, "old backup changed by a failed run", n.backup);
    left.erase(n.backup);
  }
  if (hadCut) {
    check(get(n.cut) == c.extra, "older CUT file changed by a failed run", n.cut);
    left.erase(n.cut);
  }
  for (const std::string& name : made) {
    check(left.count(name) == 1, "a folder or link gone after a failed run", name);
    left.erase(name);
  }
  if (!left.empty()) violated("working file left after a failed run", *left.begin());
  checkLinksKept(n, {});
}

// --undo twice after an edit: the old file comes back, then the new one.
void checkUndoTwice(const RunNames& n, const Bytes& old) {
  Bytes edited = get(n.scenery);
  const Bytes* const steps[] = {&old, &edited};
  for (const Bytes* expected : steps) {
    keldrin::UndoOutcome outcome = keldrin::undoLastEdit(files::systemFileSystem(), n.argument);
    check(outcome.status == 0, "--undo refused after an edit", outcome.message);
    check(get(n.scenery) == *expected, "--undo did not exchange the files", n.scenery);
    check(get(n.backup) == (expected == &old ? edited : old), "--undo lost the edit", n.backup);
  }
}

// The same case as options: a finished run is held to what the screen's
// run is, with every section and type selected; a dry run changes nothing.
void runBatch(fuzzing::EditorCase c, const RunNames& n, const Names& made, bool hadBackup,
              bool hadCut) {
  keldrin::ProgramCommand command =
      keldrin::readProgramCommand(fuzzing::batchArguments(c, n.argument, n.cutWord));
  if (command.action != keldrin::ProgramAction::Batch)
    violated("the batch arguments are refused", command.usageError);
  keldrin::BatchOutcome outcome =
      keldrin::runWithoutScreen(files::systemFileSystem(), n.argument, command.answers);
  if (std::getenv("KELDRIN_FUZZ_VERBOSE") != nullptr)
    std::fprintf(stderr, "batch status %d: %s%s\n", outcome.status, outcome.summary.c_str(),
                 outcome.failure.c_str());
  check((outcome.status == 0) == outcome.failure.empty(), "the failure and the status disagree",
        outcome.failure);
  Names left = filesLeft();
  if (c.dryRun || outcome.status != 0) return checkAbandoned(c, n, made, hadBackup, hadCut, left);
  c.selectionKeys.clear();
  if (c.givenGroup) c.saveMarkers = true;  // no marker is looked for
  checkFinished(c, n, made, left, command.answers.givenGroup);
  std::string fault = fuzz::diffFault(c, c.scenery, get(n.scenery), outcome.summary);
  if (!fault.empty()) violated("the diff and the summary disagree", fault);
  // The summary's last line names the files the run wrote; a name that
  // is not plain ASCII is shown escaped, so only its place is checked.
  auto names = [&](const std::string& what, const std::string& name) {
    bool plain = std::all_of(name.begin(), name.end(), [](char b) { return b >= 32 && b < 127; });
    std::string files = outcome.summary.substr(outcome.summary.rfind("Files "));
    return files.find(", " + what + (plain ? " " + name : std::string(" "))) != std::string::npos;
  };
  check(names("CUT file", n.cutName) == (c.operation == 'C' || c.operation == 'T'),
        "the summary's CUT file", outcome.summary);
  check(names("MAP file", n.mapName) == (c.asksMap() && c.mapFile), "the summary's MAP file",
        outcome.summary);
  checkUndoTwice(n, c.scenery);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<fuzzing::EditorCase> decoded = fuzzing::decodeCase({data, size});
  if (!decoded) return -1;  // too short to say what to do: not worth keeping
  const fuzzing::EditorCase& c = *decoded;
  enterWorkDirectory();
  clearDirectory();
  RunNames n = runNames(c.names);
  Names made = makeLayout(n);
  put(n.scenery, c.scenery);
  bool hadBackup = false;
  bool hadCut = false;
  if (c.operation == 'P') {
    // A Paste reads its CUT file, here always a file of its own.
    if (isLinkedName(n, n.cut)) {
      fs::remove(n.cut);
      made.erase(n.cut);
      n.links.clear();
    }
    put(n.cut, c.extra);
  } else if (!c.extra.empty()) {
    if (!isLinkedName(n, n.backup)) {
      put(n.backup, c.extra);
      hadBackup = true;
    }
    // A Copy or Cut finds an older CUT file of the name it is given.
    if ((c.operation == 'C' || c.operation == 'T') && !isLinkedName(n, n.cut)) {
      put(n.cut, c.extra);
      hadCut = true;
    }
  }
  if (c.batch) {
    runBatch(c, n, made, hadBackup, hadCut);
    checkOutside();
    clearDirectory();
    return 0;
  }
  ScriptConsole console(fuzzing::keyScript(c, n.cutWord));
  int status = 0;
  {
    keldrin::RealTerminal terminal(console);
    status = keldrin::runEditor(terminal, files::systemFileSystem(), {n.argument});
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
    checkFinished(c, n, made, left, std::nullopt);
  else
    checkAbandoned(c, n, made, hadBackup, hadCut, left);
  checkOutside();
  clearDirectory();
  return 0;
}
