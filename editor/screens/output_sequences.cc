/*
 * Runs the output bytes through a three-state machine: text goes to the screen in runs, ESC opens
 * a sequence, and after ESC [ the parameter bytes are collected until a final byte selects the
 * operation. The state and the parameters live in the reader, so feed() can stop after any byte
 * and the next call goes on from there. Text is not held back, so a run split across feeds arrives
 * as several text() calls.
 */
#include "editor/screens/output_sequences.h"

#include <algorithm>

namespace keldrin {
namespace {

constexpr char kEscape = '\x1b';

bool isFinalByte(char byte) {
  return byte >= 0x40 && byte <= 0x7e;
}

}  // namespace

void OutputSequenceReader::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    if (state_ == State::kText) {
      // A run of text goes on in one piece.
      std::size_t run = std::min(bytes.find(kEscape), bytes.size());
      if (run > 0) screen_.text(bytes.substr(0, run));
      bytes.remove_prefix(run);
      if (bytes.empty()) return;
      bytes.remove_prefix(1);
      state_ = State::kEscape;
      continue;
    }
    const char byte = bytes.front();
    bytes.remove_prefix(1);
    // A second ESC after ESC matches no branch below and leaves the state alone, so it starts the
    // sequence afresh.
    if (state_ == State::kControlSequence) {
      takeSequenceByte(byte);
    } else if (byte == '[') {
      state_ = State::kControlSequence;
      parameterCount_ = 0;
      overlong_ = false;
    } else if (byte != kEscape) {
      // ESC and any other byte: a sequence of two, none of ours.
      state_ = State::kText;
    }
  }
}

void OutputSequenceReader::takeSequenceByte(char byte) {
  if (!isFinalByte(byte)) {
    if (parameterCount_ == sizeof parameters_) {
      // The ninth parameter byte lands here; reading goes on to the final byte, or the rest would
      // show up as text.
      overlong_ = true;
    } else {
      parameters_[parameterCount_++] = byte;
    }
    return;
  }
  state_ = State::kText;
  if (!overlong_) perform(byte);
}

void OutputSequenceReader::perform(char final) {
  const std::string_view parameters(parameters_, parameterCount_);
  switch (final) {
    case 'H':
      // number() subtracts '0' unchecked, so only digits and one separator may reach it; eight
      // bytes at most also keep its value within an int.
      if (parameters.find_first_not_of("0123456789;") == std::string_view::npos &&
          std::count(parameters.begin(), parameters.end(), ';') <= 1)
        screen_.moveCursor(number(0), number(1));
      return;
    case 'J':
      if (parameters == "2") screen_.eraseDisplay();
      return;
    case 'K':
      if (parameters.empty() || parameters == "0") screen_.eraseToEndOfRow();
      return;
    case 'h':
    case 'l':
      if (parameters == "?1049") screen_.alternateScreen(final == 'h');
      return;
    default:
      return;
  }
}

// "12;40" gives 12 and 40, while "5" gives 5 and 1; an explicit 0 counts as 1 too.
int OutputSequenceReader::number(std::size_t index) const {
  std::string_view parameters(parameters_, parameterCount_);
  std::size_t separator = parameters.find(';');
  std::string_view digits =
      index == 0 ? parameters.substr(0, separator)
                 : (separator == std::string_view::npos ? std::string_view()
                                                        : parameters.substr(separator + 1));
  int value = 0;
  for (char digit : digits) value = value * 10 + (digit - '0');
  return value == 0 ? 1 : value;
}

}  // namespace keldrin
