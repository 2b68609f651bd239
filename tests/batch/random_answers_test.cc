// Random answers to a run's questions, given once as options and once as
// the keys of the screen, in-process on copies of the demo scenery: both
// ways write the same files, and a dry run of the options changes nothing
// and tells what the run then does. Seeded, so a failure names its seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "editor/control/batch_run.h"
#include "editor/control/program_options.h"
#include "tests/support/editor_harness.h"
#include "tests/support/seed_loop.h"

namespace scenery::testing {
namespace {

constexpr int kSeeds = 200;

struct Operation {
  const char* option;
  char key;
  bool cutFile;
  bool map;
  bool seeObjects;
  bool centre;
};

constexpr Operation kOperations[] = {
    {"move", 'M', false, false, false, false},   {"move-all", 'A', false, false, false, true},
    {"delete", 'D', false, true, true, false},   {"copy", 'C', true, false, false, false},
    {"cut", 'T', true, true, false, false},      {"paste", 'P', true, true, false, false},
    {"reorder", 'R', false, true, false, false},
};

// The sections in file order: their names on the command line and their
// keys on the selection screen.
constexpr struct {
  const char* name;
  char key;
} kSections[] = {
    {"navaids", '8'}, {"polygons", '6'},  {"rivers", '2'},       {"roads", '1'},   {"lines", '5'},
    {"runways", '7'}, {"mountains", '4'}, {"timing-gates", '9'}, {"objects", '3'},
};

// One set of answers, written both ways.
struct Answers {
  std::vector<std::string> options;
  std::string keys;
};

std::string anyCase(Rng& rng, std::string text) {
  for (char& c : text)
    if (coin(rng)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The selection: some sections, by name or number, and when Objects is
// among them some of its types; given as an option only when it is not
// everything, or by chance.
void chooseSelection(Rng& rng, Answers& answers) {
  std::string list;
  std::string sectionKeys;
  bool all = true;
  for (int section = 0; section < 9; ++section) {
    if (coin(rng) || coin(rng)) {
      if (!list.empty()) list += ',';
      list += coin(rng) ? std::to_string(section + 1) : anyCase(rng, kSections[section].name);
    } else {
      sectionKeys += kSections[section].key;
      all = false;
    }
  }
  bool objects = sectionKeys.find('3') == std::string::npos;
  if (!list.empty() && (!all || coin(rng))) answers.options.push_back("--sections=" + list);
  if (list.empty()) return;  // no section at all: not a list an option can give
  answers.keys += sectionKeys;
  if (!objects || coin(rng)) return;
  std::string types;
  for (char letter = 'A'; letter <= 'X'; ++letter) {
    if (coin(rng) || coin(rng))
      types += coin(rng) ? letter : static_cast<char>(std::tolower(letter));
    else
      answers.keys += letter;
  }
  if (types.empty()) {
    // No type at all: on the screen that leaves Objects selected, which no
    // --types can say; take A back.
    types = "A";
    answers.keys += 'A';
  }
  answers.options.push_back("--types=" + types);
}

// A Y/N question: the option for yes or no, or none for the default no.
void answerYesNo(Rng& rng, Answers& answers, const char* yes, const char* no) {
  bool answer = coin(rng);
  answers.keys += answer ? 'Y' : 'N';
  if (answer)
    answers.options.push_back(yes);
  else if (coin(rng))
    answers.options.push_back(no);
}

Answers randomAnswers(Rng& rng) {
  const Operation& op = kOperations[uniform(rng, 0, 6)];
  Answers answers;
  answers.options.push_back(std::string("--operation=") + op.option);
  answers.keys += op.key;
  if (op.cutFile) {
    answers.options.push_back("--cut-file=GROUP");
    answers.keys += "GROUP\n";
  }
  answerYesNo(rng, answers, "--keep-markers", "--drop-markers");
  chooseSelection(rng, answers);
  if (op.seeObjects && coin(rng)) {
    answers.options.push_back("--no-see-objects");
    answers.keys += '0';
  }
  answers.keys += '\r';
  if (op.map) answerYesNo(rng, answers, "--map", "--no-map");
  if (op.centre) answerYesNo(rng, answers, "--move-centre", "--keep-centre");
  std::shuffle(answers.options.begin(), answers.options.end(), rng);
  answers.options.push_back("TOWN");
  return answers;
}

// TOWN.SC1, a copy of the demo, and GROUP.CUT, its group copied by a run.
void writeDemoFiles(EditorHarness& harness) {
  harness.put("TOWN.SC1", readFile(DEMO_SCENERY_PATH));
  ASSERT_EQ(harness.run({"TOWN"}, "CGROUP\nY\r").status, 0);
  harness.put("TOWN.SC1", readFile(DEMO_SCENERY_PATH));
  std::filesystem::remove(harness.dir() / "TOWN.BAK");
}

std::map<std::string, ByteVector> filesOf(const EditorHarness& harness) {
  std::map<std::string, ByteVector> files;
  for (const std::string& name : harness.files()) files[name] = harness.get(name);
  return files;
}

TEST(RandomAnswers, OptionsWriteWhatTheKeysWriteAndADryRunTellsIt) {
  forEachSeed(kSeeds, [](Rng& rng, int) {
    Answers answers = randomAnswers(rng);
    SCOPED_TRACE(::testing::PrintToString(answers.options) + " keys " +
                 ::testing::PrintToString(answers.keys));
    EditorHarness byKeys;
    EditorHarness byOptions;
    writeDemoFiles(byKeys);
    writeDemoFiles(byOptions);
    const auto before = filesOf(byOptions);

    keldrin::ProgramCommand command = keldrin::readProgramCommand(answers.options);
    ASSERT_EQ(command.action, keldrin::ProgramAction::Batch) << command.usageError;
    keldrin::BatchAnswers dryRunAnswers = command.answers;
    dryRunAnswers.dryRun = true;
    keldrin::BatchOutcome dryRun =
        keldrin::runWithoutScreen(byOptions.fileSystem(), "TOWN", dryRunAnswers);
    EXPECT_TRUE(filesOf(byOptions) == before);

    keldrin::BatchOutcome batch =
        keldrin::runWithoutScreen(byOptions.fileSystem(), "TOWN", command.answers);
    EditorOutcome typed = byKeys.run({"TOWN"}, answers.keys);
    EXPECT_EQ(batch.status, typed.status) << batch.failure << typed.messageLine;
    EXPECT_EQ(dryRun.status, batch.status);
    // The dry run's first and last lines say that it writes nothing.
    auto sectionLines = [](const std::string& summary) {
      std::size_t first = summary.find('\n') + 1;
      return summary.substr(first, summary.rfind("\nFiles ") - first);
    };
    EXPECT_EQ(sectionLines(dryRun.summary), sectionLines(batch.summary));
    EXPECT_EQ(dryRun.failure, batch.failure);
    EXPECT_TRUE(filesOf(byOptions) == filesOf(byKeys));
    EXPECT_EQ(byOptions.files(), byKeys.files());
  });
}

}  // namespace
}  // namespace scenery::testing
