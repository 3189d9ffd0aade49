// Runs a real program in a pseudo-terminal and reads its screen back through
// libvterm: glyphs, colours, attributes, cursor. Every wait is for a
// condition, bounded in time and re-checked as output arrives; none is a
// fixed sleep. A failed wait says what the screen showed instead.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quor::test {

struct PtyOptions {
  int Rows = 25;
  int Cols = 80;
  std::string Term = "xterm-256color";
  std::vector<std::string> Env;  // extra "NAME=value" entries (LANG=C.UTF-8 unless they set LANG)
  std::vector<std::string> Unset;  // variables removed from the child's environment
  std::string Cwd;               // empty: the test's own
};

struct VtCell {
  char32_t Ch;      // 0 for an erased cell
  int Fg, Bg;       // indexed colours; -1 for the terminal's default
  bool Bold, Blink, Underline, Reverse;
  bool operator==(const VtCell&) const = default;
};

struct PtyProcess;  // the child, the pty master and the emulator

struct PtyDeleter {
  void operator()(PtyProcess* p) const;
};
using PtyHandle = std::unique_ptr<PtyProcess, PtyDeleter>;

PtyHandle PtyStart(const std::vector<std::string>& argv, const PtyOptions& options = {});
void PtySend(PtyProcess& p, std::string_view bytes);

// Whether the screen shows text somewhere (UTF-8).
bool PtyShows(PtyProcess& p, std::string_view text);

// What a wait looks for on the screen.
using ScreenCheck = std::function<bool(PtyProcess&)>;
// The row holds text somewhere.
ScreenCheck RowHolds(int row, std::string text);
// Feeds the emulator until the check holds, or the time is up. The check is
// made after each control sequence, and the wait stops at the first screen
// where it holds, even one that later bytes of the same read overwrite:
// those are shown by the next wait or read.
testing::AssertionResult PtyWaitUntil(PtyProcess& p, const ScreenCheck& check, int timeoutMs = 5000);
// Until the screen shows text somewhere.
testing::AssertionResult PtyWaitForText(PtyProcess& p, std::string_view text, int timeoutMs = 5000);
// Until the row holds text somewhere.
testing::AssertionResult PtyWaitForRow(PtyProcess& p, int row, std::string_view text, int timeoutMs = 5000);
// Until the rows from firstRow on read exactly so, all columns each.
testing::AssertionResult PtyWaitForRows(PtyProcess& p, int firstRow, const std::vector<std::string>& rows,
                                        int timeoutMs = 5000);
// Until the program waits for a key (blocked reading the terminal with no
// time limit) with the check holding: everything it drew before the wait is
// on the screen. When the keys or the resize sent last found the program
// already waiting, it must have woken since, so that a wait it has not yet
// left does not count; sent while it was busy, the check must tell the
// screens apart.
testing::AssertionResult PtyWaitForKeyWait(PtyProcess& p, const ScreenCheck& check = nullptr,
                                           int timeoutMs = 5000);
// Until the child (a shell) has given the terminal to a job of its own:
// from then on the waits for a key and for a stop look at the job.
testing::AssertionResult PtyFollowJob(PtyProcess& p, int timeoutMs = 5000);
// The job followed, or the child.
pid_t PtyJobPid(const PtyProcess& p);
// Until the job is stopped by a signal (stopped) or runs again, the
// emulator fed meanwhile.
testing::AssertionResult PtyWaitStopped(PtyProcess& p, bool stopped, int timeoutMs = 5000);
// Feeds the emulator for ms; true when the program sat in its key wait all
// that time, never woken, and sent nothing.
bool PtyStaysInKeyWait(PtyProcess& p, int ms);
// Until no output came for quietMs, or timeoutMs passed. Only for the
// bench's byte counts; tests wait for what they expect.
bool PtyWaitQuiet(PtyProcess& p, int quietMs = 200, int timeoutMs = 5000);
// Feeds the emulator until the child ends; its exit code, or -1 on a signal
// or time-out (then the child is killed).
int PtyWaitExit(PtyProcess& p, int timeoutMs = 10000);
// Closes the master side (the terminal goes away: the child gets SIGHUP).
void PtyHangUp(PtyProcess& p);
pid_t PtyPid(const PtyProcess& p);

VtCell PtyCell(PtyProcess& p, int col, int row);  // 1-based
// Columns from..to of a row (to 0: the last) in UTF-8, erased cells as spaces.
std::string PtyRowText(PtyProcess& p, int row, int from = 1, int to = 0);
// Rows from..to, each ended by a new line: for failure messages.
std::string PtyRows(PtyProcess& p, int from, int to);
// Every cell of the screen, row by row.
std::vector<VtCell> PtyCells(PtyProcess& p);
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
