// Runs a real program in a pseudo-terminal and reads its screen back through
// libvterm: glyphs, colours, attributes, cursor. Every wait is for a
// condition, bounded in time; none is a fixed sleep.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quor::test {

struct PtyOptions {
  int Rows = 25;
  int Cols = 80;
  std::string Term = "xterm-256color";
  std::vector<std::string> Env;  // extra "NAME=value" entries (LANG=C.UTF-8 is always set)
  std::vector<std::string> Unset;  // variables removed from the child's environment
  std::string Cwd;               // empty: the test's own
};

struct VtCell {
  char32_t Ch;      // 0 for an erased cell
  int Fg, Bg;       // indexed colours; -1 for the terminal's default
  bool Bold, Blink, Underline, Reverse;
};

struct PtyProcess;  // the child, the pty master and the emulator

struct PtyDeleter {
  void operator()(PtyProcess* p) const;
};
using PtyHandle = std::unique_ptr<PtyProcess, PtyDeleter>;

PtyHandle PtyStart(const std::vector<std::string>& argv, const PtyOptions& options = {});
void PtySend(PtyProcess& p, std::string_view bytes);
// Feeds the emulator until the screen shows text somewhere (UTF-8), or the time is up.
bool PtyWaitForText(PtyProcess& p, std::string_view text, int timeoutMs = 5000);
// Feeds the emulator until no output came for quietMs, or timeoutMs passed.
bool PtyWaitQuiet(PtyProcess& p, int quietMs = 200, int timeoutMs = 5000);
// Feeds the emulator until the child ends; its exit code, or -1 on a signal
// or time-out (then the child is killed).
int PtyWaitExit(PtyProcess& p, int timeoutMs = 10000);
// Closes the master side (the terminal goes away: the child gets SIGHUP).
void PtyHangUp(PtyProcess& p);
pid_t PtyPid(const PtyProcess& p);

VtCell PtyCell(PtyProcess& p, int col, int row);  // 1-based
std::string PtyRowText(PtyProcess& p, int row);   // UTF-8, all columns, erased cells as spaces
int PtyCursorCol(PtyProcess& p);                  // 1-based
int PtyCursorRow(PtyProcess& p);
bool PtyCursorVisible(PtyProcess& p);
// Everything the program wrote so far, raw.
const std::string& PtyOutput(PtyProcess& p);
// The terminal changes size: the emulator and the pty (the child gets SIGWINCH).
void PtyResize(PtyProcess& p, int rows, int cols);
// Whether the program ever switched to the alternate screen.
bool PtyAltScreenSeen(const PtyProcess& p);

// Paths of the programs under test (from the test environment).
std::string QuorBinary();
std::string ToolPath(std::string_view name);  // tests/tools/NAME.cpp's program

}  // namespace quor::test
