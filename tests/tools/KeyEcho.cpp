// Reads keys through GetKey on the real terminal and shows each LastKey, for
// the end-to-end tests of the keyboard.
//
//   quor-KeyEcho [--hide] [--end CODE] [--log FILE] [--ignore-hangup-signal]
//
// Row 2 shows "last=N count=M" after every key; the cursor waits at column
// 5 of row 22. --hide hides the cursor, --end leaves with exit code 0 when
// LastKey is CODE, --log appends each LastKey as a line to FILE,
// --ignore-hangup-signal ignores SIGHUP once the terminal is set up, so that
// only the terminal's own report of a hang-up can end the wait. A break ends
// the program with "^C" and exit code 255.
#include <signal.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Quor.h"
#include "platform/Environment.h"
#include "terminal/Console.h"
#include "tui/Keyboard.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace {

struct Options {
  bool Hide = false;
  int End = -1;
  const char* Log = nullptr;
  bool IgnoreHangUpSignal = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hide") == 0) {
      options.Hide = true;
    } else if (std::strcmp(argv[i], "--end") == 0 && i + 1 < argc) {
      options.End = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
      options.Log = argv[++i];
    } else if (std::strcmp(argv[i], "--ignore-hangup-signal") == 0) {
      options.IgnoreHangUpSignal = true;
    } else {
      return false;
    }
  }
  return true;
}

// A screen of many attributes, so that a restore that misses a cell shows.
void DrawScreen() {
  using namespace quor;
  ClearScreen();
  WriteAt(1, 1, 0x1E, "KeyEcho ready");
  for (int row = 8; row <= 20; ++row) {
    for (int col = 1; col <= ScreenColumns; ++col) {
      const char ch = static_cast<char>('!' + (row * 7 + col) % 90);
      WriteAt(static_cast<uint8_t>(col), static_cast<uint8_t>(row), static_cast<uint8_t>((row * 16 + col) % 128),
              std::string(1, ch));
    }
  }
}

void ShowKey(int count) {
  using namespace quor;
  std::string line = "last=" + std::to_string(Toolkit.LastKey) + " count=" + std::to_string(count);
  line.resize(40, ' ');
  WriteAt(1, 2, 0x07, line);
  SetCursorPos(5, 22);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quor;
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs("usage: quor-KeyEcho [--hide] [--end CODE] [--log FILE] [--ignore-hangup-signal]\n", stderr);
    return 2;
  }
  if (int refused = BeginRun(RunOptions{}); refused != 0) return refused;
  if (options.IgnoreHangUpSignal) signal(SIGHUP, SIG_IGN);

  DrawScreen();
  SetCursorPos(5, 22);
  if (options.Hide) CursorOff();
  for (int count = 1;; ++count) {
    GetKey();
    if (BreakTaken()) return EndRun(255);
    ShowKey(count);
    if (options.Log != nullptr) {
      if (FILE* log = std::fopen(options.Log, "a")) {
        std::fprintf(log, "%d\n", Toolkit.LastKey);
        std::fclose(log);
      }
    }
    if (Toolkit.LastKey == options.End) return EndRun(0);
  }
}
