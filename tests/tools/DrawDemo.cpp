// Draws a known screen through the toolkit on the real terminal, for the
// end-to-end tests of the terminal front end.
//
//   quor-DrawDemo [--hide] [--at COL ROW] [--exit]
//
// --hide ends with the cursor hidden, --at places it (default column 1,
// row 20), --exit leaves at once instead of waiting for keys. While waiting:
// "u" writes "Updated" on row 5, "h" hides the cursor, "s" shows it, "x"
// hands the terminal to a child that clears it and writes "In the child",
// any other key (or a break) ends the program.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Quor.h"
#include "platform/Environment.h"
#include "terminal/Console.h"
#include "tui/Boxes.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

extern char** environ;

namespace {

struct Options {
  bool Hide = false;
  bool Exit = false;
  uint8_t Col = 1, Row = 20;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hide") == 0) {
      options.Hide = true;
    } else if (std::strcmp(argv[i], "--exit") == 0) {
      options.Exit = true;
    } else if (std::strcmp(argv[i], "--at") == 0 && i + 2 < argc) {
      options.Col = static_cast<uint8_t>(std::atoi(argv[++i]));
      options.Row = static_cast<uint8_t>(std::atoi(argv[++i]));
    } else {
      return false;
    }
  }
  return true;
}

void DrawScreen() {
  using namespace quor;
  ClearScreen();
  WriteAt(1, 1, 0x04, "Red 04");
  WriteAt(10, 1, 0x19, "Blue 19");
  WriteAt(20, 1, 0x8B, "Blink 8B");
  DrawField(6, 3, 36, 9, 0, static_cast<char>(249));

  // Every foreground on every background: column 63 + foreground, row 2 + background.
  const char digits[] = "0123456789ABCDEF";
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      WriteAt(static_cast<uint8_t>(63 + fg), static_cast<uint8_t>(2 + bg), static_cast<uint8_t>(bg * 16 + fg),
              std::string(1, digits[fg]));
    }
  }

  // Light blue text and blanks on black, as in the pager's text area.
  WriteAt(40, 18, 0x09, "Text 09   ");

  // The review menu's box.
  DrawBox(20, 10, 40, 7, 9, 0, 16, true, 1, static_cast<char>(178), "Select your choice", 11);

  // All 256 bytes, 64 to a row, on rows 20 to 23.
  for (int part = 0; part < 4; ++part) {
    std::string bytes;
    for (int i = 0; i < 64; ++i) bytes += static_cast<char>(part * 64 + i);
    WriteAt(1, static_cast<uint8_t>(20 + part), 0x07, bytes);
  }
}

// A child that draws over the whole terminal, run with the terminal in its
// normal modes.
void RunChild() {
  using namespace quor;
  ConsoleShellBegin(ScreenView(), {});
  char sh[] = "/bin/sh", dashC[] = "-c";
  char script[] = "printf '\\033[H\\033[2JIn the child'";
  char* args[] = {sh, dashC, script, nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, sh, nullptr, nullptr, args, environ) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ConsoleShellEnd();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quor;
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs("usage: quor-DrawDemo [--hide] [--at COL ROW] [--exit]\n", stderr);
    return 2;
  }
  if (int refused = BeginRun(RunOptions{}); refused != 0) return refused;

  DrawScreen();
  if (options.Hide) CursorOff();
  SetCursorPos(options.Col, options.Row);
  ConsolePresent(ScreenView());

  while (!options.Exit) {
    while (!ConsoleKeyWaiting()) ConsoleIdle(ScreenView());
    if (Console.BreakPending) break;
    uint8_t key = ConsoleReadKey();
    if (key == 'u') {
      WriteAt(1, 5, 0x0E, "Updated");
    } else if (key == 'h') {
      CursorOff();
    } else if (key == 's') {
      CursorOn();
    } else if (key == 'x') {
      RunChild();
    } else {
      break;
    }
    ConsolePresent(ScreenView());
  }

  return EndRun(0);
}
