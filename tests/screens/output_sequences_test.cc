/*
 * Tests the reader that turns a terminal's output bytes back into screen operations. Short byte
 * strings are fed in and the resulting calls logged as one line of text, first whole and then
 * split at every position. The last test records what a real terminal object sends while drawing
 * screens, passes it through the reader, writes the operations out again, and compares two
 * emulators after every byte.
 */
#include "editor/screens/output_sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "editor/screens/console_device.h"
#include "editor/screens/real_terminal.h"
#include "editor/screens/screen_frame.h"
#include "editor/screens/selection_screen.h"
#include "tests/support/screen_emulator.h"

namespace keldrin {
namespace {

// The operations as a line of text, adjacent text joined as one.
class RecordedOperations final : public ScreenOperations {
 public:
  // Dropping the closing bracket reopens the previous entry, so "ab" followed by "cd" logs
  // T[abcd]. The log therefore doesn't depend on how the reader cuts a run of text into calls.
  void text(std::string_view bytes) override {
    if (!log_.empty() && log_.back() == ']' && lastWasText_) {
      log_.pop_back();
    } else {
      log_ += "T[";
    }
    log_.append(bytes);
    log_ += ']';
    lastWasText_ = true;
  }
  void moveCursor(int row, int column) override {
    add("M" + std::to_string(row) + "," + std::to_string(column));
  }
  void eraseDisplay() override { add("E"); }
  void eraseToEndOfRow() override { add("K"); }
  void alternateScreen(bool on) override { add(on ? "A+" : "A-"); }

  const std::string& log() const { return log_; }

 private:
  // Clearing the flag makes the next text open an entry of its own, which keeps text before and
  // after an operation apart.
  void add(const std::string& operation) {
    log_ += operation;
    lastWasText_ = false;
  }
  std::string log_;
  bool lastWasText_ = false;
};

std::string operationsOf(std::string_view bytes) {
  RecordedOperations operations;
  OutputSequenceReader reader(operations);
  reader.feed(bytes);
  return operations.log();
}

TEST(OutputSequenceReader, TakesTheScreenModelsSequencesApart) {
  // Ignored sequences must vanish whole: with three numbers or an overlong one, just the x after
  // the final letter remains. A second escape abandons the first and starts a new sequence. Where
  // a literal is broken after \x1b, the break stops the hex escape from swallowing the digit that
  // follows.
  static const struct {
    const char* name;
    std::string_view bytes;
    const char* operations;
  } kCases[] = {
      {"text, CR and LF", "ab\r\ncd", "T[ab\r\ncd]"},
      {"cursor position", "\x1b[24;43Hx", "M24,43T[x]"},
      {"numbers left out are 1", "\x1b[H\x1b[;7H\x1b[5H", "M1,1M1,7M5,1"},
      {"erase display", "\x1b[2J", "E"},
      {"erase to end of row", "\x1b[K\x1b[0K", "KK"},
      {"alternate screen", "\x1b[?1049hx\x1b[?1049l", "A+T[x]A-"},
      {"scroll at the bottom row", "x\r\n\x1b[K", "T[x\r\n]K"},
      // Sequences the screen model never sends change nothing, and the
      // text around them is kept.
      {"other sequences ignored",
       "a\x1b[1mb\x1b[1Jc\x1b[2Kd\x1b[?25le\x1b"
       "7f",
       "T[abcdef]"},
      {"escape, escape", "\x1b\x1b[Kx", "KT[x]"},
      {"overlong parameters", "\x1b[111111111;1Hx", "T[x]"},
      {"three numbers", "\x1b[1;2;3Hx", "T[x]"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(operationsOf(c.bytes), c.operations);
  }
}

TEST(OutputSequenceReader, SequencesSplitAcrossFeedsAreTheSame) {
  const std::string_view bytes = "\x1b[?1049h\x1b[2J\x1b[12;34Habc\x1b[K\r\n\x1b[Kz\x1b[?1049l";
  const std::string whole = operationsOf(bytes);
  // Both ends are included, so one feed is empty at the first and last split. Any split inside a
  // sequence requires the reader to keep its partial state between feeds.
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    SCOPED_TRACE(split);
    RecordedOperations operations;
    OutputSequenceReader reader(operations);
    reader.feed(bytes.substr(0, split));
    reader.feed(bytes.substr(split));
    EXPECT_EQ(operations.log(), whole);
  }
}

// A console of 25 by 80 that gives one Ctrl-L, then ends its input, and
// keeps every byte of the screen.
class RecordingConsole final : public ConsoleDevice {
 public:
  bool keyboardIsTerminal() const override { return true; }
  bool screenIsTerminal() const override { return true; }
  bool errorsOnScreen() const override { return true; }
  void enterRawMode() override {}
  void leaveRawMode() override {}
  void watchEvents() override {}
  void stopWatchingEvents() override {}
  // Reports a key until takeKey has run once, then the end of input, so a read that skips the
  // Ctrl-L finishes instead of waiting forever.
  KeyWait waitForKey(int) override { return redrawAsked_ ? KeyWait::kEnded : KeyWait::kKey; }
  unsigned char takeKey() override {
    redrawAsked_ = true;
    return 0x0c;
  }
  void discardTyped() override {}
  ByteSource& scriptBytes() override { return noScript_; }
  std::optional<WindowSize> windowSize() override { return WindowSize{25, 80}; }
  bool takeEvent(ConsoleEvent) override { return false; }
  void stopUntilContinued() override {}
  int writeScreen(std::string_view bytes) override {
    sent += bytes;
    return 0;
  }
  // Errors go into the same string as the screen's bytes, which preserves their order relative to
  // the drawing.
  int writeError(std::string_view bytes) override { return writeScreen(bytes); }

  std::string sent;

 private:
  bool redrawAsked_ = false;
  StringByteSource noScript_{""};
};

// The operations sent again in one form each.
class CanonicalBytes final : public ScreenOperations {
 public:
  void text(std::string_view bytes) override { sent.append(bytes); }
  // Always writes both numbers, so a position that arrived as \x1b[5H leaves as \x1b[5;1H. Equal
  // screens then show that the reader filled in the missing number correctly.
  void moveCursor(int row, int column) override {
    sent += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  void eraseDisplay() override { sent += "\x1b[2J"; }
  void eraseToEndOfRow() override { sent += "\x1b[K"; }
  void alternateScreen(bool on) override { sent += on ? "\x1b[?1049h" : "\x1b[?1049l"; }
  std::string sent;
};

// What the screens send, taken apart and done again, shows the same cells
// at every step: the reader understands every sequence the screen model
// sends, and loses none.
TEST(OutputSequenceReader, ScreensTakenApartShowTheSameCells) {
  // The inner block destroys the terminal before console.sent is read, so whatever its destructor
  // writes is part of the comparison.
  RecordingConsole console;
  {
    RealTerminal terminal(console);
    drawMenuScreen(terminal);
    showSourceFileName(terminal, "TOWN.SC1");
    terminal.flush();
    drawSelectionScreen(terminal, "TOWN.SC1", "GROUP.CUT", true, scenery::CategorySelection());
    showMessage(terminal, "Select Categories/Types to be processed.");
    // Ctrl-L: the whole screen drawn again.
    EXPECT_EQ(terminal.readKey(), kKeyEndOfInput);
    terminal.writeErrorLine("an error line");
    // Enough line feeds at the end to bring plain text and scrolling into the recorded bytes,
    // besides the positioned drawing.
    for (int row = 0; row < 3; ++row) terminal.write("scrolled off the bottom row\n");
  }
  CanonicalBytes again;
  OutputSequenceReader reader(again);
  scenery::testing::ScreenEmulator sent;
  scenery::testing::ScreenEmulator done;
  // Byte by byte, so that every sequence is split too.
  for (char byte : console.sent) {
    sent.feed(std::string_view(&byte, 1));
    reader.feed(std::string_view(&byte, 1));
    // In the middle of a sequence the reader may have passed on nothing yet, and the other
    // emulator is still holding the same unfinished sequence, so the screens should agree even
    // there. Clearing afterwards keeps operations from being replayed on the next byte.
    done.feed(again.sent);
    again.sent.clear();
    // Fatal checks stop at the first byte where the two differ, which points at the sequence at
    // fault. The alternate and the ordinary screen are compared separately, so text landing on the
    // wrong one is noticed.
    ASSERT_EQ(done.alternate().text(), sent.alternate().text());
    ASSERT_EQ(done.text(), sent.text());
    ASSERT_EQ(done.cursorRow(), sent.cursorRow());
    ASSERT_EQ(done.cursorColumn(), sent.cursorColumn());
  }
  EXPECT_EQ(done.screenSwitches(), "+-");
  // Two blank screens would also compare equal; finding a drawn file name shows that the
  // operations really reached the emulator.
  EXPECT_NE(done.alternate().text().find("GROUP.CUT"), std::string::npos);
  EXPECT_EQ(sent.unexpected(), "");
}

}  // namespace
}  // namespace keldrin
