// KELDRIN's system part on Windows: the arguments read as UTF-16, the
// standard streams binary, the console's output code page UTF-8 while the
// program runs, and the end after Ctrl-C that Windows gives a program.
#include "program_platform.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "editor/screens/windows_console.h"
#include "files/standard_descriptors.h"

namespace keldrin::program {
namespace {

// The console's output code page found at the start, given back at exit.
UINT foundOutputCodePage = 0;

void restoreOutputCodePage() {
  if (foundOutputCodePage != 0) (void)SetConsoleOutputCP(foundOutputCodePage);
}

std::string utf8Of(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string converted(static_cast<std::size_t>(size), '\0');
  (void)WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
  converted.pop_back();  // the terminating NUL
  return converted;
}

bool standardOutputIsConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

class WindowsScreenConsole final : public ScreenConsole {
 public:
  ConsoleDevice& device() override { return console_; }
  bool accountOnStandardOutput() const override {
    return standardOutputIsConsole() || console_.screenOpenedApart();
  }
  bool usable() const { return !console_.keyboardIsTerminal() || console_.screenIsTerminal(); }

 private:
  WindowsConsole console_;
};

}  // namespace

// A closed standard stream opened on NUL, so that no file opened later
// takes its place; binary streams, so that the help, the summaries and a
// scripted screen end their lines with LF as on Linux; text on the
// console in UTF-8, the names of files among it.
bool prepareStandardStreams() {
  if (!files::makeStandardDescriptorsValid()) return false;
  for (int descriptor = 0; descriptor <= 2; ++descriptor)
    (void)_setmode(descriptor, _O_BINARY);  // fails only for a stream that is not open
  const UINT found = GetConsoleOutputCP();
  if (found != 0 && found != CP_UTF8 && SetConsoleOutputCP(CP_UTF8) != 0) {
    foundOutputCodePage = found;
    (void)std::atexit(restoreOutputCodePage);
  }
  return true;
}

// The system's own UTF-16 command line, whatever the code page: the
// narrow argv has every character beyond it replaced.
std::vector<std::string> arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> converted;
  for (int i = 1; i < count; ++i) converted.push_back(utf8Of(wide[i]));
  (void)LocalFree(wide);
  return converted;
}

// Windows ends no program for a write to a closed pipe: the write fails.
void keepRunningWhenWritesFail() {}

std::unique_ptr<ScreenConsole> openScreenConsole(std::string& refusal) {
  auto console = std::make_unique<WindowsScreenConsole>();
  if (console->usable()) return console;
  refusal = "standard output is none, and the console cannot be opened for it";
  return nullptr;
}

// As Windows ends a program on Ctrl-C. The exit handlers run first: they
// give the console its modes and code page back.
void endByInterrupt(int) {
  std::fflush(nullptr);
  std::exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
}

std::string interruptName(int signalNumber) {
  switch (signalNumber) {
    case SIGINT:
      return "Ctrl-C";
    case SIGBREAK:
      return "Ctrl-Break";
    default:
      return "The console's closing";
  }
}

}  // namespace keldrin::program
