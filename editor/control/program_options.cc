/*
 * Turns the program's arguments into one command: an action with its operands and answers, or a
 * usage error with its text. Each option is first noted on its own, in the order given; the
 * options are then checked against each other, since an operation may come after the answers meant
 * for it. Questions are bits: an option maps to the question it answers and an operation to the
 * set it asks, so one '&' shows whether an answer applies. The first error found ends the reading.
 */
#include "editor/control/program_options.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "command_line/options.h"
#include "scenery/layout.h"
#include "scenery/operations.h"

namespace keldrin {

// The operations, sections and type letters are written out by hand here, while the code below
// matches operations and sections against the scenery tables. A change to those tables has to be
// made in this text too.
const char* const kHelpText =
    "Usage: KELDRIN [--] [SCENERY]\n"
    "  or:  KELDRIN --operation=OPERATION [ANSWER]... [--dry-run [--diff]] SCENERY...\n"
    "  or:  KELDRIN --undo SCENERY...\n"
    "  or:  KELDRIN --help | --version\n"
    "Edit a group of objects in a scenery file (.SC1 is assumed when the name\n"
    "has no '.'). The group is marked in the scenery with two radio towers at\n"
    "opposite corners and windsocks at its key points; the operation is chosen\n"
    "from a menu: Move, Move All, Delete, Copy, Cut, Paste, Reorder.\n"
    "The new file replaces the old one, which is kept as SCENERY.BAK.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "      --         end the options: the argument after it is SCENERY\n"
    "      --undo     put SCENERY.BAK back: it and the scenery file change names\n"
    "                 in one step, so a second --undo puts the edit back\n"
    "      --backup=STYLE  simple: keep only SCENERY.BAK (the default); numbered:\n"
    "                 also keep each earlier SCENERY.BAK as SCENERY.~N~.BAK, N one\n"
    "                 more than the highest there. SCENERY_BACKUP gives the default\n"
    "\n"
    "With --operation no screen is drawn: the options answer the questions, one\n"
    "line per section tells what the edit did, and a failure is told on\n"
    "standard error. An option the operation never asks about is an error.\n"
    "Several sceneries are edited in turn, each as a run of its own; one that\n"
    "cannot be edited is left as it was, named on standard error, and the\n"
    "others go on. Copy and cut take one scenery.\n"
    "      --operation=OPERATION  move, move-all, delete, copy, cut, paste or\n"
    "                             reorder\n"
    "      --cut-file=NAME        the CUT file of copy, cut and paste, named as at\n"
    "                             the screen's prompt; needed by them\n"
    "      --keep-markers         keep the marker records in the new file\n"
    "      --drop-markers         leave them out (the default)\n"
    "      --sections=LIST        the sections the operation applies to, by name\n"
    "                             or number, separated by commas; the numbers\n"
    "                             follow the file order, as SCNLIST lists them\n"
    "                             (not the keys of the selection screen):\n"
    "                             1 navaids, 2 polygons, 3 rivers, 4 roads,\n"
    "                             5 lines, 6 runways, 7 mountains,\n"
    "                             8 timing-gates, 9 objects (default: all)\n"
    "      --types=LETTERS        the object types A to X of the objects section\n"
    "                             (default: all)\n"
    "      --see-objects          delete: SEE objects in the group go too\n"
    "                             (the default)\n"
    "      --no-see-objects       delete: SEE objects stay\n"
    "      --map                  delete, cut, paste, reorder: write SCENERY.MAP\n"
    "      --no-map               write no MAP file (the default)\n"
    "      --move-centre          move-all: move the scenery's centre too\n"
    "      --keep-centre          move-all: leave the centre (the default)\n"
    "      --dry-run              check the markers and the file and tell what the\n"
    "                             edit would do, writing nothing\n"
    "      --diff                 with --dry-run: then show what would change in\n"
    "                             the scenery file, as SCNLIST --diff shows it\n"
    "                             (a CUT or MAP file written is not shown)\n"
    "\n"
    "The group may be given as numbers instead of by markers: working\n"
    "coordinates U:V as SCNLIST prints them, each from 0 to 65536. No marker is\n"
    "then looked for (radio towers and windsocks are ordinary objects), and\n"
    "--keep-markers and --drop-markers are not taken. Each operation needs all\n"
    "of its points: move the rectangle, from and to; move-all from and to;\n"
    "delete and reorder the rectangle; copy and cut the rectangle and the key\n"
    "point; paste the key point.\n"
    "      --rectangle=U1:V1,U2:V2  two opposite corners of the group\n"
    "      --from=U:V             move, move-all: the reference point of the shift\n"
    "      --to=U:V               move, move-all: where the reference point goes\n"
    "      --key-point=U:V        copy, cut: the reference point kept in the CUT\n"
    "                             file; paste: where that point lands\n"
    "\n"
    "Examples:\n"
    "  KELDRIN --operation=move --keep-markers TOWN\n"
    "  KELDRIN --operation=move-all --move-centre TOWN\n"
    "  KELDRIN --operation=delete --sections=objects --types=TU --map TOWN\n"
    "  KELDRIN --operation=copy --cut-file=GROUP TOWN\n"
    "  KELDRIN --operation=cut --cut-file=GROUP --map TOWN\n"
    "  KELDRIN --operation=paste --cut-file=GROUP FIELD\n"
    "  KELDRIN --operation=reorder --sections=roads,objects TOWN\n"
    "  KELDRIN --operation=delete --dry-run TOWN\n"
    "  KELDRIN --operation=move --dry-run --diff TOWN\n"
    "  KELDRIN --operation=move --rectangle=16500:16400,16520:16420 \\\n"
    "          --from=16500:16400 --to=16503:16402 TOWN\n"
    "  KELDRIN --operation=move-all --from=16384:16384 --to=16387:16386 TOWN\n"
    "  KELDRIN --operation=delete --rectangle=16500:16400,16520:16420 TOWN\n"
    "  KELDRIN --operation=copy --cut-file=GROUP \\\n"
    "          --rectangle=16500:16400,16520:16420 --key-point=16510:16410 TOWN\n"
    "  KELDRIN --operation=paste --cut-file=GROUP --key-point=16610:16510 FIELD\n"
    "  KELDRIN --operation=paste --cut-file=GROUP --key-point=16610:16510 *.SC1\n"
    "  KELDRIN --backup=numbered --operation=move-all --from=0:0 --to=3:2 TOWN\n"
    "  KELDRIN --undo TOWN\n"
    "\n"
    "When standard input is not a terminal and --operation is not given, keys\n"
    "are read from it one byte at a time, so an edit can be run from a script.\n"
    "\n"
    "Exit status: 0 after \"All done\" (or a finished --operation or --undo);\n"
    "1 after <ESC>, the end of the keys, a refusal or a failure; 2 for a wrong\n"
    "command line. A run ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT dies by\n"
    "that signal once it has cleaned up.\n";

namespace {

// An id ties a row of kOptions to the switches in questionOf and take. A new option needs a row
// there and a case in take, and one in questionOf when it answers a question.
enum OptionId {
  kHelp,
  kVersion,
  kUndo,
  kOperation,
  kDryRun,
  kDiff,
  // The answers, each to one question.
  kCutFile,
  kKeepMarkers,
  kDropMarkers,
  kSections,
  kTypes,
  kSeeObjects,
  kNoSeeObjects,
  kMap,
  kNoMap,
  kMoveCentre,
  kKeepCentre,
  kRectangle,
  kFrom,
  kTo,
  kKeyPoint,
  // Stands after the answers but is none: questionOf gives 0 for it, so it may be given without
  // --operation.
  kBackup,
};

// A row that ends in true takes a value, which take reads from the given option. The 0 before it
// stands where --help has its short letter.
constexpr command_line::Option kOptions[] = {
    {kHelp, "help", 'h'},
    {kVersion, "version"},
    {kUndo, "undo"},
    {kOperation, "operation", 0, true},
    {kDryRun, "dry-run"},
    {kDiff, "diff"},
    {kCutFile, "cut-file", 0, true},
    {kKeepMarkers, "keep-markers"},
    {kDropMarkers, "drop-markers"},
    {kSections, "sections", 0, true},
    {kTypes, "types", 0, true},
    {kSeeObjects, "see-objects"},
    {kNoSeeObjects, "no-see-objects"},
    {kMap, "map"},
    {kNoMap, "no-map"},
    {kMoveCentre, "move-centre"},
    {kKeepCentre, "keep-centre"},
    {kRectangle, "rectangle", 0, true},
    {kFrom, "from", 0, true},
    {kTo, "to", 0, true},
    {kKeyPoint, "key-point", 0, true},
    {kBackup, "backup", 0, true},
};

// The questions an option answers, as bits.
enum Question : unsigned {
  // Each value is a power of two of its own, so a set of questions fits in one unsigned.
  kAsksCutFile = 1,
  kAsksMarkers = 2,
  kAsksSelection = 4,
  kAsksSeeObjects = 8,
  kAsksMap = 16,
  kAsksCentre = 32,
  // Where the group is, when it is given as numbers.
  kAsksRectangle = 64,
  kAsksMove = 128,
  kAsksKeyPoint = 256,
};

// Part of the set of each operation, so the marker options, --sections and --types pass the test
// of what applies whatever the operation is.
constexpr unsigned kAskedByAll = kAsksMarkers | kAsksSelection;
// Picks the point options out of the answers: questionOf(id) & kAsksPoints is nonzero for
// --rectangle, --from, --to and --key-point.
constexpr unsigned kAsksPoints = kAsksRectangle | kAsksMove | kAsksKeyPoint;

// The questions an operation asks.
unsigned questionsOf(OperationCode operation) {
  switch (operation) {
    case OperationCode::Move:
      return kAskedByAll | kAsksRectangle | kAsksMove;
    case OperationCode::MoveAll:
      return kAskedByAll | kAsksCentre | kAsksMove;
    case OperationCode::Delete:
      return kAskedByAll | kAsksSeeObjects | kAsksMap | kAsksRectangle;
    case OperationCode::Copy:
      return kAskedByAll | kAsksCutFile | kAsksRectangle | kAsksKeyPoint;
    case OperationCode::Cut:
      return kAskedByAll | kAsksCutFile | kAsksMap | kAsksRectangle | kAsksKeyPoint;
    // No rectangle here: the group comes from the CUT file, and the key point says where it lands.
    case OperationCode::Paste:
      return kAskedByAll | kAsksCutFile | kAsksMap | kAsksKeyPoint;
    case OperationCode::Reorder:
      return kAskedByAll | kAsksMap | kAsksRectangle;
    case OperationCode::None:
      break;
  }
  return kAskedByAll;
}

// The one question an option answers, or 0 when it answers none, as with --undo, --dry-run or
// --backup. take relies on the 0 to keep such options out of answered_, where they would be
// refused for want of an operation.
unsigned questionOf(int id) {
  switch (id) {
    case kCutFile:
      return kAsksCutFile;
    case kKeepMarkers:
    case kDropMarkers:
      return kAsksMarkers;
    case kSections:
    case kTypes:
      return kAsksSelection;
    case kSeeObjects:
    case kNoSeeObjects:
      return kAsksSeeObjects;
    case kMap:
    case kNoMap:
      return kAsksMap;
    case kMoveCentre:
    case kKeepCentre:
      return kAsksCentre;
    case kRectangle:
      return kAsksRectangle;
    case kFrom:
    case kTo:
      return kAsksMove;
    case kKeyPoint:
      return kAsksKeyPoint;
    default:
      return 0;
  }
}

// The option in quotes as the messages show it, such as '--cut-file'; empty for an id without a
// row in kOptions.
std::string optionName(int id) {
  for (const command_line::Option& option : kOptions)
    if (option.id == id) return "'--" + std::string(option.longName) + "'";
  return {};
}

// Equality without regard to case. The casts are needed because plain char may be signed, and
// std::tolower is undefined for negative values other than EOF.
bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A section's name on the command line: its title in lower case, a blank
// written as '-'.
std::string sectionOptionName(const scenery::SectionLayout& section) {
  std::string name;
  for (const char* c = section.name; *c != '\0'; ++c)
    name += *c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return name;
}

// The selection entry of a section named or numbered in a list.
std::optional<int> sectionEntry(std::string_view item) {
  for (const scenery::SectionLayout& section : scenery::kSections) {
    // A number matches as a single digit: "7" finds the section numbered 7, while "07" matches no
    // number.
    bool numbered = item.size() == 1 && item[0] == static_cast<char>('0' + section.number);
    if (numbered || sameLetters(item, sectionOptionName(section)))
      return scenery::sectionEntry(section.kind);
  }
  return std::nullopt;
}

// Reads one command line, once. take gathers what each option says in command_ and the members at
// the end; check then judges the whole. The arguments and the backup default are held by reference
// and pointer, so both must outlive the reader.
class CommandReader {
 public:
  CommandReader(const std::vector<std::string>& arguments, const char* backupDefault)
      : arguments_(arguments), backupDefault_(backupDefault) {}

  ProgramCommand read() {
    command_line::CommandLine line = command_line::parseCommandLine(kOptions, arguments_);
    // Help and version are looked for before the parse error and before any value is checked, so
    // --operation=nonsense --help still shows the help. With both given, the first one counts.
    for (const command_line::GivenOption& option : line.options) {
      if (option.id == kHelp) return action(ProgramAction::Help);
      if (option.id == kVersion) return action(ProgramAction::Version);
    }
    if (!line.error.empty()) return usageError(line.error);
    command_.operands = line.operands;
    // Everything is selected at the start, so a command without --sections and --types applies to
    // all; those options then narrow the selection.
    command_.answers.selection.selectAll();
    // When take returns false it has already put the usage error into command_, which is why
    // command_ goes back as it is.
    for (const command_line::GivenOption& option : line.options)
      if (!take(option)) return command_;
    return check();
  }

 private:
  ProgramCommand action(ProgramAction what) {
    command_.action = what;
    return command_;
  }

  // Stores the error and returns the command, so that check can return it directly. The steps
  // under take drop the returned command and answer false instead.
  ProgramCommand usageError(std::string text) {
    command_.action = ProgramAction::UsageError;
    command_.usageError = std::move(text);
    return command_;
  }

  // The result is false each time, so that a caller can end with "return parsed || invalid(...)".
  // A wrong backup style reads: invalid argument 'fast' for '--backup' (numbered or simple).
  bool invalid(const std::string& value, int id, const char* valid) {
    usageError("invalid argument '" + value + "' for " + optionName(id) + " (" + valid + ")");
    return false;
  }

  // Notes one option; false with the usage error set when its value is
  // not one the option takes.
  bool take(const command_line::GivenOption& option) {
    BatchAnswers& answers = command_.answers;
    // Noted before the value is looked at, and once for each time it is given. The order matters:
    // check names the first option in this list that breaks a rule.
    if (questionOf(option.id) != 0) answered_.push_back(option.id);
    switch (option.id) {
      case kUndo:
        undo_ = true;
        return true;
      case kOperation:
        return takeOperation(option.value);
      case kDryRun:
        answers.dryRun = true;
        return true;
      case kDiff:
        answers.showDiff = true;
        return true;
      case kCutFile:
        // An empty name is refused here because check takes an empty cutName to mean that
        // --cut-file was not given.
        if (option.value.empty()) return invalid(option.value, kCutFile, "a file name");
        answers.cutName = option.value;
        return true;
      case kKeepMarkers:
      case kDropMarkers:
        // Opposite options write the same field, so the last one given counts: --keep-markers
        // --drop-markers ends with false. The pairs below work the same way.
        answers.saveMarkers = option.id == kKeepMarkers;
        return true;
      case kSections:
        return takeSections(option.value);
      case kTypes:
        return takeTypes(option.value);
      case kSeeObjects:
      case kNoSeeObjects:
        answers.selection.setSelected(scenery::kSeeObjectsEntry, option.id == kSeeObjects);
        return true;
      case kMap:
      case kNoMap:
        answers.createMap = option.id == kMap;
        return true;
      case kMoveCentre:
      case kKeepCentre:
        answers.moveCentre = option.id == kMoveCentre;
        return true;
      case kRectangle:
      case kFrom:
      case kTo:
      case kKeyPoint:
        return takePoint(option.id, option.value);
      case kBackup:
        backupGiven_ = true;
        return takeBackup(option.value) || invalid(option.value, kBackup, "numbered or simple");
      // Help and version do not get this far with anything to do, as read has answered them
      // before.
      default:
        return true;
    }
  }

  // Finds the table's operation whose option name matches, and keeps what check needs of it: the
  // code, the questions it asks and its name for messages.
  bool takeOperation(const std::string& value) {
    for (const scenery::OperationName& known : scenery::kOperationNames) {
      if (!sameLetters(value, known.option)) continue;
      // A script that says two operations means one of them by mistake;
      // taking the last would edit the file the other way.
      std::string name = "'--operation=" + std::string(known.option) + "'";
      // The name is built from the table's spelling, not from what was typed, so --operation=Move
      // --operation=move counts as one operation given twice and passes.
      if (!operationName_.empty() && operationName_ != name) {
        usageError(operationName_ + " conflicts with " + name);
        return false;
      }
      command_.answers.operation = operationCode(known);
      asked_ = questionsOf(command_.answers.operation);
      operationName_ = name;
      return true;
    }
    return invalid(value, kOperation, "move, move-all, delete, copy, cut, paste or reorder");
  }

  // Leaves the wording of the error to the caller, since the style may come from --backup or from
  // SCENERY_BACKUP and the message has to name the right one.
  bool takeBackup(std::string_view value) {
    if (sameLetters(value, "numbered")) {
      command_.answers.backup = BackupStyle::Numbered;
    } else if (sameLetters(value, "simple")) {
      command_.answers.backup = BackupStyle::Simple;
    } else {
      return false;
    }
    return true;
  }

  // A point of the group given as numbers: working coordinates as the
  // lister prints them.
  bool takePoint(int id, const std::string& value) {
    scenery::GivenOption option = id == kRectangle ? scenery::GivenOption::Rectangle
                                  : id == kFrom    ? scenery::GivenOption::From
                                  : id == kTo      ? scenery::GivenOption::To
                                                   : scenery::GivenOption::KeyPoint;
    // A value that does not parse is reported with the form this option expects.
    return scenery::setGivenPoint(givenGroup(), option, value) ||
           invalid(value, id, scenery::givenPointForm(option));
  }

  // Creates the group at the first point option. Its presence alone then tells checkPoints that
  // the group was given as numbers.
  scenery::GivenGroup& givenGroup() {
    std::optional<scenery::GivenGroup>& given = command_.answers.givenGroup;
    if (!given) given.emplace();
    return *given;
  }

  // With the group given as numbers: none of the markers' answers, and
  // every point the operation needs.
  bool checkPoints() {
    const std::optional<scenery::GivenGroup>& given = command_.answers.givenGroup;
    if (!given) return true;
    // A group exists only once a point option was taken, and take notes the option before its
    // value, so the loop below is sure to find one. It serves to name the option that brought this
    // form into play.
    int firstPoint = -1;
    for (int id : answered_)
      if (firstPoint < 0 && (questionOf(id) & kAsksPoints)) firstPoint = id;
    for (int id : answered_)
      if (questionOf(id) == kAsksMarkers) {
        usageError(optionName(id) + " cannot be combined with " + optionName(firstPoint));
        return false;
      }
    // The points are tried in a fixed order and the first gap is the one reported. Copy with just
    // --rectangle: the rectangle is there, from and to are not asked, so the message says that
    // '--key-point' is needed.
    std::optional<int> missing;
    if ((asked_ & kAsksRectangle) && !given->rectangle) missing = kRectangle;
    if (!missing && (asked_ & kAsksMove) && !given->from) missing = kFrom;
    if (!missing && (asked_ & kAsksMove) && !given->to) missing = kTo;
    if (!missing && (asked_ & kAsksKeyPoint) && !given->keyPoint) missing = kKeyPoint;
    if (!missing) return true;
    usageError(operationName_ + " with " + optionName(firstPoint) + " needs " +
               optionName(*missing));
    return false;
  }

  // Exactly the sections listed; as on the screen, leaving Objects out
  // leaves out all its types too.
  bool takeSections(const std::string& value) {
    scenery::CategorySelection& selection = command_.answers.selection;
    // Indexed by selection entry, not by the number typed; sectionEntry turns one into the other.
    // The selection itself stays untouched until the whole list has been read.
    bool listed[scenery::kSectionCount] = {};
    std::string_view rest = value;
    for (;;) {
      std::size_t comma = rest.find(',');
      // After the last comma find returns npos, and substr(0, npos) then takes all that is left.
      std::string_view item = rest.substr(0, comma);
      std::optional<int> entry = sectionEntry(item);
      // A gap in a list has a message of its own: "roads,,objects" has one in the middle, and
      // "roads," leaves an empty item after its comma. A wholly empty value goes on to the general
      // message below.
      if (!entry && item.empty() && !value.empty()) {
        usageError("empty item in '" + value + "' for " + optionName(kSections));
        return false;
      }
      if (!entry)
        return invalid(std::string(item), kSections,
                       "a section name, or a number from 1 navaids to 9 objects as SCNLIST "
                       "lists them");
      listed[*entry] = true;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    // Writes every section entry, set or cleared, so a second --sections replaces the first and
    // does not add to it.
    for (int entry = 0; entry < static_cast<int>(scenery::kSectionCount); ++entry)
      selection.setSelected(entry, listed[entry]);
    // The types follow the Objects entry both ways: "roads" clears all of them, "roads,objects"
    // selects all.
    for (int type = 0; type < scenery::kTypeEntryCount; ++type)
      selection.setSelected(scenery::kFirstTypeEntry + type, listed[scenery::kObjectsEntry]);
    return true;
  }

  // Exactly the object types given, as letters.
  bool takeTypes(const std::string& value) {
    bool listed[scenery::kTypeEntryCount] = {};
    for (char c : value) {
      // Either case is taken, and a repeated letter sets the same mark again: "tu" and "TUT" both
      // list T and U.
      char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (letter < 'A' || letter >= 'A' + scenery::kTypeEntryCount)
        return invalid(value, kTypes, "object type letters A to X");
      listed[letter - 'A'] = true;
    }
    // The loop has nothing to refuse in an empty value, which would otherwise pass as a choice of
    // no types.
    if (value.empty()) return invalid(value, kTypes, "object type letters A to X");
    // Kept aside and not written to the selection yet, because a --sections that comes later sets
    // all the type entries again. check applies these marks once all options are read, so the
    // order of the two options does not matter.
    for (int type = 0; type < scenery::kTypeEntryCount; ++type) typesListed_[type] = listed[type];
    typesGiven_ = true;
    return true;
  }

  // The options together: each needs the others it goes with.
  ProgramCommand check() {
    const BatchAnswers& answers = command_.answers;
    // A typed name refuses control characters; an operand holding one
    // would name files whose names reach the terminal and the MAP raw.
    for (const std::string& operand : command_.operands)
      if (std::any_of(operand.begin(), operand.end(), [](char c) {
            // The cast keeps bytes from 0x80 up from comparing as negative, and so below 0x20,
            // where char is signed. Names with UTF-8 letters therefore pass.
            auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
          }))
        return usageError("a SCENERY name may not hold a control character");
    bool hasScenery = !command_.operands.empty();
    bool operationGiven = answers.operation != OperationCode::None;
    // An undo takes nothing but sceneries, and anything else given with it is refused, not
    // ignored. This comes before the backup default is read, so a wrong SCENERY_BACKUP does not
    // stop an undo.
    if (undo_) {
      if (operationGiven) return usageError("'--undo' cannot be combined with '--operation'");
      if (backupGiven_) return usageError("'--undo' cannot be combined with '--backup'");
      if (answers.dryRun) return usageError("'--undo' cannot be combined with '--dry-run'");
      if (answers.showDiff) return usageError("'--undo' cannot be combined with '--diff'");
      if (!answered_.empty())
        return usageError("'--undo' cannot be combined with " + optionName(answered_.front()));
      if (!hasScenery) return usageError("'--undo' needs a SCENERY operand");
      return action(ProgramAction::Undo);
    }
    // An explicit --backup goes first, and the default is then not even checked. A null default
    // leaves the style that the answers started with.
    if (!backupGiven_ && backupDefault_ != nullptr && !takeBackup(backupDefault_))
      return usageError("invalid value '" + std::string(backupDefault_) +
                        "' of SCENERY_BACKUP (numbered or simple)");
    if (answers.showDiff && !answers.dryRun) return usageError("'--diff' needs '--dry-run'");
    // Without an operation the screen asks the questions itself, so answers given here are
    // refused. Having no operand is allowed: the screen then asks for the file name.
    if (!operationGiven) {
      if (answers.dryRun) return usageError("'--dry-run' needs '--operation'");
      if (!answered_.empty())
        return usageError(optionName(answered_.front()) + " needs '--operation'");
      // The screen edits one scenery.
      if (command_.operands.size() > 1)
        return usageError("extra operand '" + command_.operands[1] + "'");
      return action(ProgramAction::Edit);
    }
    // Move asks for 2, 4, 64 and 128, together 198. --map answers 16, and 198 & 16 is 0, so --map
    // is refused with move; delete has the 16 in its set and takes it.
    for (int id : answered_)
      if ((questionOf(id) & asked_) == 0)
        return usageError(optionName(id) + " does not apply to " + operationName_);
    if ((asked_ & kAsksCutFile) && answers.cutName.empty())
      return usageError(operationName_ + " needs '--cut-file'");
    // Relies on the test above: the answers left all apply to the operation, so what remains is
    // whether its points are complete. The error is already in command_ when this fails.
    if (!checkPoints()) return command_;
    // The Objects entry is as --sections left it, or selected from the start when that option was
    // not given.
    if (typesGiven_ && !command_.answers.selection.selected(scenery::kObjectsEntry))
      return usageError("'--types' needs the objects section, which '--sections' leaves out");
    // Overwrites all the type entries, and does so after --sections has had its say. With
    // --sections=objects --types=TU all types were selected before; T and U remain.
    for (int type = 0; typesGiven_ && type < scenery::kTypeEntryCount; ++type)
      command_.answers.selection.setSelected(scenery::kFirstTypeEntry + type, typesListed_[type]);
    if (!hasScenery) return usageError("'--operation' needs a SCENERY operand");
    // Each scenery is a run of its own, and Copy and Cut create the CUT file in each, so a second
    // scenery would write the same file again. Paste reads the file and may go through several
    // sceneries.
    bool copyOrCut =
        answers.operation == OperationCode::Copy || answers.operation == OperationCode::Cut;
    if (copyOrCut && command_.operands.size() > 1)
      return usageError(operationName_ + " takes one SCENERY, not " +
                        std::to_string(command_.operands.size()) + ": a CUT file holds one group");
    return action(ProgramAction::Batch);
  }

  const std::vector<std::string>& arguments_;
  // Null when there is no default to apply.
  const char* backupDefault_;
  bool backupGiven_ = false;
  ProgramCommand command_;
  bool undo_ = false;
  unsigned asked_ = 0;         // the questions the operation asks
  std::vector<int> answered_;  // the answering options, in the order given
  // Quoted and complete, as in '--operation=move', ready for messages. While it is empty no
  // operation has been taken, which is how takeOperation knows a second one from the first.
  std::string operationName_;
  bool typesGiven_ = false;
  // The marks of the last --types, A at index 0; they count only while typesGiven_ is set.
  bool typesListed_[scenery::kTypeEntryCount] = {};
};

}  // namespace

ProgramCommand readProgramCommand(const std::vector<std::string>& arguments,
                                  const char* backupDefault) {
  // The reader lives for this one expression, so what it refers to is still there throughout.
  return CommandReader(arguments, backupDefault).read();
}

}  // namespace keldrin
