// The hand-over of the terminal around a child program: the program's modes
// saved and left, the child's first screen, the foreground and modes taken back.
#include "terminal/FrontEnd.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "terminal/ConsoleState.h"
#include "terminal/TerminalStateLinux.h"
#include "terminal/TerminalWriteLinux.h"

#include <curses.h>

namespace quor {

namespace {

// An interpreter with job control puts its own process group in the
// terminal's foreground; one that ends without handing it back (killed, or
// exec'd into a program that then ended) would leave keys and the break key
// going to nobody. SIGTTOU is held off, as the call comes from the background.
void TakeForegroundBack() {
  const pid_t before = Term.ForegroundBeforeShell;
  if (before <= 0 || tcgetpgrp(Term.InFd) == before) return;
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  tcsetpgrp(Term.InFd, before);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void TerminalShellBegin(const ScreenCells& screen, std::span<const ConsoleText> prompt) {
  if (!Term.Open) return;
  Term.ForegroundBeforeShell = tcgetpgrp(Term.InFd);
  // endwin writes on its own: what was gathered goes before it.
  FlushOut();
  def_prog_mode();
  endwin();
  // The child writes in the terminal's own colours: its screen is cleared in
  // them too, not in whatever the program drew last.
  SendDefaultColours();
  SendCapability(Capability("clear"));
  const int cols = std::min(ScreenColumns, COLS);
  const int rows = std::max(std::min(screen.Rows, LINES), 1);
  for (const ConsoleText& line : prompt) {
    WriteCursorPos(Clip(line.Col, 1, cols), Clip(line.Row, 1, rows));
    if ((line.Attr & 0x08) != 0) SendCapability(Capability("bold"));
    WriteOut(PrintableText(line.Text, cols - line.Col + 1));
    SendCapability(Capability("sgr0"));
  }
  // endwin leaves the cursor on the last line: the child starts where the
  // prompt puts it.
  WriteCursorPos(Clip(screen.CursorCol, 1, cols), Clip(screen.CursorRow, 1, rows));
  if (Term.Xterm) WriteOut(MetaSendsEscapeOff);
  FlushOut();
}

void TerminalShellEnd() {
  if (!Term.Open) return;
  TakeForegroundBack();
  reset_prog_mode();
  if (Term.Xterm) WriteOut(MetaSendsEscapeOn);
  // The child may have drawn anything and left the cursor in any state.
  Term.RepaintAll = true;
  Term.CursorShown = -1;
}

}  // namespace quor
