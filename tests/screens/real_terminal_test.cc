/*
 * Checks RealTerminal byte for byte through real file descriptors, in two settings. With pipes on
 * both sides, a helper feeds a script, runs some operations and returns the bytes sent, which are
 * compared with the expected escape sequences. With a pseudo-terminal, the tests type on the
 * master side and check the keys and words read, the mode set on the slave side and the mode left
 * afterwards. In both settings the output pipe is read only after the terminal and console are
 * destroyed and its write end is closed, because reading goes on to end of file.
 */
#include "editor/screens/real_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "editor/screens/posix_console.h"
#include "editor/screens/screen_frame.h"
#include "tests/support/screen_emulator.h"

namespace keldrin {
namespace {

// Owns both ends of a pipe. The write end can be closed early to signal end of file; it is then
// -1, so the destructor does not close the same descriptor twice.
struct Pipe {
  Pipe() {
    int fds[2];
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed pipe
    // ends the whole test program.
    if (pipe(fds) != 0) std::abort();
    readEnd = fds[0];
    writeEnd = fds[1];
  }
  ~Pipe() {
    closeWriteEnd();
    close(readEnd);
  }
  void closeWriteEnd() {
    if (writeEnd >= 0) close(writeEnd);
    writeEnd = -1;
  }
  int readEnd;
  int writeEnd;
};

// Expects a single write to take everything. The tests write before anything reads, so the text
// must fit in the kernel's buffer or the write would block. A failed ASSERT returns from this
// helper only; the calling test goes on.
void writeAll(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Collects bytes until read gives 0, which on a pipe happens only once each write end is closed;
// with one still open it would block. A read error, -1, ends the loop too and returns what came
// before it.
std::string readToEnd(int fd) {
  std::string bytes;
  char chunk[512];
  for (ssize_t count; (count = read(fd, chunk, sizeof chunk)) > 0;)
    bytes.append(chunk, static_cast<std::size_t>(count));
  return bytes;
}

// Runs `operations` on a RealTerminal whose input is `script` in a pipe and
// whose screen and error output share one pipe; returns what it sent.
std::string outputOf(const std::string& script,
                     const std::function<void(RealTerminal&)>& operations) {
  Pipe input;
  Pipe output;
  writeAll(input.writeEnd, script);
  // With the write end closed, reading past the script gives end of input instead of waiting.
  input.closeWriteEnd();
  {
    // Both objects live only in this block, and the terminal is destroyed first, so nothing more
    // can be sent once the output is read back.
    PosixConsole console(input.readEnd, output.writeEnd, output.writeEnd);
    RealTerminal terminal(console);
    EXPECT_FALSE(terminal.inputIsTerminal());
    operations(terminal);
    EXPECT_EQ(terminal.outputError(), 0);
  }
  output.closeWriteEnd();
  return readToEnd(output.readEnd);
}

TEST(RealTerminal, SendsPositionedOutputAsEscapeSequences) {
  static const struct {
    const char* name;
    std::function<void(RealTerminal&)> operations;
    std::string bytes;
  } kCases[] = {
      {"clear", [](RealTerminal& t) { t.clear(); }, "\x1b[2J\x1b[1;1H"},
      {"position and text",
       [](RealTerminal& t) {
         t.setPosition(18, 5);
         t.write("Choose Option:");
       },
       "\x1b[18;5HChoose Option:"},
      {"wrap after column 80",
       [](RealTerminal& t) {
         // x and y fill columns 79 and 80. z belongs at row 2, column 1, and an explicit position
         // is sent for it, so the result does not depend on how a terminal wraps.
         t.setPosition(1, 79);
         t.write("xyz");
       },
       "\x1b[1;79Hxy\x1b[2;1Hz"},
      {"line break",
       [](RealTerminal& t) {
         t.setPosition(24, 1);
         t.write("All done\n");
       },
       "\x1b[24;1HAll done\x1b[25;1H"},
      {"scroll at the bottom row",
       [](RealTerminal& t) {
         // There is no row 26 to position to, so the screen is scrolled with a carriage return and
         // line feed, and the new bottom row is erased before b is written.
         t.setPosition(25, 80);
         t.write("ab");
       },
       "\x1b[25;80Ha\r\n\x1b[Kb"},
      {"message row", [](RealTerminal& t) { clearRow(t, 24); },
       "\x1b[24;1H" + std::string(80, ' ') + "\x1b[25;1H"},
      {"more than the buffer holds",
       [](RealTerminal& t) {
         t.setPosition(1, 1);
         t.write(std::string(5000, '.'));
       },
       [] {
         std::string bytes = "\x1b[1;1H";
         // 62 full rows of 80 make 4960 characters, and the 40 added at the end make 5000. The
         // breaks into rows 2 to 25 are positions, the other 38 are scrolls.
         for (int row = 2; row <= 63; ++row) {
           bytes += std::string(80, '.');
           bytes += row <= 25 ? "\x1b[" + std::to_string(row) + ";1H" : "\r\n\x1b[K";
         }
         return bytes + std::string(40, '.');
       }()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outputOf("", c.operations), c.bytes);
  }
}

TEST(RealTerminal, ReadsAScriptWhenInputIsNoTerminal) {
  // From a pipe, ESC is a key by itself and [ is the next one; sequences are skipped only on a
  // terminal. The word read then is A, and the rest of its line goes with it, so the next key is
  // Q.
  std::string output = outputOf("m\r\x1b[A  TOWN rest\nQ", [](RealTerminal& t) {
    t.setPosition(18, 20);
    EXPECT_EQ(t.readKeyEcho(), 'm');
    EXPECT_EQ(t.readKey(), kKeyEnter);
    EXPECT_EQ(t.readKey(), kKeyEscape);
    EXPECT_EQ(t.readKey(), '[');
    EXPECT_EQ(t.readWord(12), "A");
    EXPECT_EQ(t.readKey(), 'Q');
    EXPECT_EQ(t.readKey(), kKeyEndOfInput);
    EXPECT_EQ(t.readWord(12), std::nullopt);
  });
  // Only readKeyEcho writes its key. Plain keys and words from a script leave no trace on the
  // screen.
  EXPECT_EQ(output, "\x1b[18;20Hm");
}

TEST(RealTerminal, ScreenOutputPrecedesTheErrorLine) {
  std::string output = outputOf("", [](RealTerminal& t) {
    showFailure(t, "Unable to open source file TOWN.SC1 : ", std::strerror(ENOENT));
  });
  // Screen and error output share one pipe, so the order of these bytes shows that the text was
  // sent before the reason. Blanking row 24 ends at (25, 1), hence the second position before the
  // text.
  EXPECT_EQ(output, "\x1b[24;1H" + std::string(80, ' ') + "\x1b[25;1H\x1b[24;1H " +
                        "Unable to open source file TOWN.SC1 : No such file or directory\n");
}

// A pseudo-terminal stands in for the user's terminal.
class PseudoTerminal {
 public:
  // A failure at any step leaves slave_ at -1, so ready() is false and the tests skip. O_NOCTTY
  // keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name != nullptr) slave_ = open(name, O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ready() const { return slave_ >= 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  termios mode() const {
    termios current{};
    EXPECT_EQ(tcgetattr(slave_, &current), 0);
    return current;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Compares the flag words and control characters one by one, so a failure names the field that
// differs. Line speeds are not compared.
void expectSameMode(const termios& expected, const termios& actual) {
  EXPECT_EQ(actual.c_iflag, expected.c_iflag);
  EXPECT_EQ(actual.c_oflag, expected.c_oflag);
  EXPECT_EQ(actual.c_cflag, expected.c_cflag);
  EXPECT_EQ(actual.c_lflag, expected.c_lflag);
  for (int i = 0; i < NCCS; ++i) EXPECT_EQ(actual.c_cc[i], expected.c_cc[i]) << "c_cc " << i;
}

TEST(RealTerminalOnTerminal, ReadsKeysRawAndRestoresTheMode) {
  PseudoTerminal pty;
  if (!pty.ready()) GTEST_SKIP() << "no pseudo-terminal";
  // Taken before the terminal exists, to be compared with the mode after it is gone.
  const termios before = pty.mode();
  Pipe output;
  {
    PosixConsole console(pty.slave(), output.writeEnd, output.writeEnd);
    RealTerminal terminal(console);
    ASSERT_TRUE(terminal.inputIsTerminal());
    const termios raw = pty.mode();
    // IEXTEN off too, so that Ctrl-V and Ctrl-O reach the editor as keys.
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    // Signal keys such as Ctrl-C keep working in the raw mode.
    EXPECT_NE(raw.c_lflag & ISIG, 0u);
    // VMIN 1 with VTIME 0 makes a read wait without limit for at least one byte.
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);

    // Arrow and function keys are skipped whole; a lone ESC is <ESC>.
    writeAll(pty.master(),
             "\x1b[A"
             "x"
             "\x1bOP"
             "\x1b[15~"
             "\x1b[[A"
             "y\r");
    // The sequence before x and the three between x and y must yield no key at all.
    EXPECT_EQ(terminal.readKey(), 'x');
    EXPECT_EQ(terminal.readKey(), 'y');
    EXPECT_EQ(terminal.readKey(), kKeyEnter);
    // Nothing follows this ESC, so it cannot be the start of a key sequence.
    writeAll(pty.master(), "\x1b");
    EXPECT_EQ(terminal.readKey(), kKeyEscape);

    // The word is typed on its line, echoed there; <ENTER> ends the line
    // and leaves the cursor at (25, 1).
    terminal.setPosition(24, 43);
    writeAll(pty.master(), "  town rest\r");
    EXPECT_EQ(terminal.readWord(12), "town");
    // Reading a word must leave the raw mode as it was, or the next single key would be read
    // differently.
    expectSameMode(raw, pty.mode());
    terminal.write("X");
  }
  expectSameMode(before, pty.mode());
  output.closeWriteEnd();
  EXPECT_EQ(readToEnd(output.readEnd), "\x1b[24;43H  town rest\x1b[25;1HX");
}

TEST(RealTerminalOnTerminal, TypedLineIsEditedBeforeItsWordIsTaken) {
  PseudoTerminal pty;
  if (!pty.ready()) GTEST_SKIP() << "no pseudo-terminal";
  // The word is limited to 8 characters but the typed line is not: GROUPINGS2 x stays on the
  // screen whole and gives GROUPING. An <ENTER> on a blank line is passed over, and the blanks
  // typed there stay in front of GROUP.
  static const struct {
    const char* name;
    const char* typed;
    std::optional<std::string> word;
    const char* shown;  // row 24 from column 20 when the line ended
  } kCases[] = {
      {"backspace", "GROQ\x7fUP\r", "GROUP", "GROUP"},
      {"Ctrl-H", "GROQ\bUP\r", "GROUP", "GROUP"},
      {"Ctrl-U takes the line back", "ABC\x15GROUP\r", "GROUP", "GROUP"},
      {"backspace on an empty line", "\x7fGROUP\r", "GROUP", "GROUP"},
      {"control keys are no characters", "GR\x01\x0c\tOUP\r", "GROUP", "GROUP"},
      {"arrow keys are no characters", "GR\x1b[DOUP\r", "GROUP", "GROUP"},
      {"<ENTER> waits for a word", "\r  \rGROUP\r", "GROUP", "  GROUP"},
      {"longer than the word", "GROUPINGS2 x\r", "GROUPING", "GROUPINGS2 x"},
      {"<ESC> cancels", "GRO\x1b", std::nullopt, "GRO"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Pipe output;
    {
      PosixConsole console(pty.slave(), output.writeEnd, output.writeEnd);
      RealTerminal terminal(console);
      terminal.setPosition(24, 20);
      writeAll(pty.master(), c.typed);
      EXPECT_EQ(terminal.readWord(8), c.word);
    }
    output.closeWriteEnd();
    scenery::testing::ScreenEmulator screen;
    // The bytes are played into an emulator and judged by the screen they leave, so the test does
    // not fix how a character is erased.
    screen.feed(readToEnd(output.readEnd));
    EXPECT_EQ(screen.row(24), std::string(19, ' ') + c.shown);
    // A finished word moves the cursor to the next row; <ESC> leaves it on row 24.
    EXPECT_EQ(screen.cursorRow(), c.word ? 25 : 24);
    EXPECT_EQ(screen.unexpected(), "");
  }
}

}  // namespace
}  // namespace keldrin
