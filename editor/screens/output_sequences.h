// The screen model's output taken apart again into what it asks of the
// screen, for a console that cannot interpret escape sequences itself and
// is driven by calls instead (the Windows console without virtual-terminal
// processing). Only the sequences that real_terminal.cc sends are
// understood, as an ECMA-48 terminal does them:
//   CUP  ESC [ row ; column H   (either number left out is 1)
//   ED   ESC [ 2 J
//   EL   ESC [ K  or  ESC [ 0 K
//        ESC [ ? 1049 h / l
// Any other sequence is taken whole and ignored; every other byte (text,
// CR and LF) is text. A sequence may be split across feeds.
#pragma once

#include <cstddef>
#include <string_view>

namespace keldrin {

// What the bytes ask of the screen; rows and columns count from 1.
class ScreenOperations {
 public:
  virtual ~ScreenOperations() = default;
  // Text at the cursor, CR and LF among it, as a terminal shows them.
  virtual void text(std::string_view bytes) = 0;
  virtual void moveCursor(int row, int column) = 0;
  virtual void eraseDisplay() = 0;
  // From the cursor to the end of its row.
  virtual void eraseToEndOfRow() = 0;
  // The alternate screen on, or the user's screen back.
  virtual void alternateScreen(bool on) = 0;
};

class OutputSequenceReader {
 public:
  explicit OutputSequenceReader(ScreenOperations& screen) : screen_(screen) {}
  void feed(std::string_view bytes);

 private:
  enum class State { kText, kEscape, kControlSequence };

  void takeSequenceByte(char byte);
  void perform(char final);
  // The parameter's number at `index` (0 or 1) of "n;m", or 1 when it is
  // left out.
  int number(std::size_t index) const;

  ScreenOperations& screen_;
  State state_ = State::kText;
  // The parameter bytes of the sequence being read; a sequence with more
  // than fit is none of ours.
  char parameters_[8];
  std::size_t parameterCount_ = 0;
  bool overlong_ = false;
};

}  // namespace keldrin
