// The terminal front end's set-up and close: the terminal refused or set
// up (modes, colours, the normal screen kept), and left usable at the end
// with the last screen on it.
#include "terminal/FrontEnd.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "terminal/CellStyle.h"
#include "terminal/ConsoleState.h"
#include "terminal/TerminalOutputLinux.h"
#include "terminal/TerminalStateLinux.h"
#include "terminal/TerminalWriteLinux.h"

#include <curses.h>
// <term.h> defines macros such as `lines` and `columns`: it comes last.
#include <term.h>

namespace quor {

TerminalState Term;

namespace {

// The capabilities the screen cannot do without that the terminal's
// description lacks, as "cup and clear"; empty when it has them all.
std::string LackingCapabilities() {
  std::string lacking;
  for (const char* name : {"cup", "clear"}) {
    if (*Capability(name) != '\0') continue;
    if (!lacking.empty()) lacking += " and ";
    lacking += name;
  }
  return lacking;
}

// Blanks a terminfo string in place, where ncurses reads it.
void Blank(char* s) {
  if (s != nullptr && s != reinterpret_cast<char*>(-1)) s[0] = '\0';
}

// ncurses has no switch for the alternate screen; blanking the two strings
// in place right after newterm keeps it from being used. The screen then
// stays in the terminal after the program ends, as on a PC console.
void KeepNormalScreen() {
  Term.SavedRmcup = Capability("rmcup");
  Blank(tigetstr("smcup"));
  Blank(tigetstr("rmcup"));
  Blank(enter_ca_mode);
  Blank(exit_ca_mode);
  // Should the blanking not have taken (a library that hands out copies),
  // ncurses goes on using the alternate screen and the last screen is
  // repainted on the normal one after leaving it.
  Term.AltScreenKept = *Capability("smcup") != '\0';
}

void SetUpColours() {
  const bool monochrome = NoColourAsked() || !has_colors();
  if (!monochrome) start_color();
  Term.Mode = ColourModeFor(monochrome, monochrome ? 0 : COLORS, monochrome ? 0 : COLOR_PAIRS);
  Console.Monochrome = Term.Mode == ColourMode::Monochrome;
  // The pairs themselves are made as the cells first need them.
  Term.PairMade.fill(false);
}

// cbreak-like input with the terminal's signal keys, and no flow control so
// that Ctrl-S and Ctrl-Q arrive as keys.
void SetUpModes() {
  cbreak();
  noecho();
  nonl();
  termios modes{};
  if (tcgetattr(Term.InFd, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    modes.c_lflag |= ISIG;
    tcsetattr(Term.InFd, TCSANOW, &modes);
  }
  def_prog_mode();
  set_escdelay(25);
  typeahead(-1);
  Term.KeyPad = newpad(1, 1);
  if (Term.KeyPad != nullptr) nodelay(Term.KeyPad, TRUE);
}

// ncurses gets a descriptor of its own on the terminal, so that a frame's
// output can be taken from it into memory and sent with the rest.
std::FILE* CursesOutput() {
  Term.CursesFd = fcntl(Term.OutFd, F_DUPFD_CLOEXEC, 3);
  std::FILE* out = Term.CursesFd >= 0 ? fdopen(Term.CursesFd, "w") : nullptr;
  if (out == nullptr) {
    if (Term.CursesFd >= 0) close(Term.CursesFd);
    Term.CursesFd = Term.OutFd;
    return stdout;
  }
  Term.FrameFd = memfd_create("quor-frame", MFD_CLOEXEC);
  return out;
}
}  // namespace

bool TerminalOpen() {
  Term = TerminalState{};
  Term.InFd = STDIN_FILENO;
  Term.OutFd = STDOUT_FILENO;
  Term.CursesFd = STDOUT_FILENO;
  Term.FrameFd = -1;
  Term.CursorShown = -1;
  if (!isatty(Term.InFd) || !isatty(Term.OutFd)) {
    return RefuseConsole("standard input and output must be a terminal");
  }
  winsize size{};
  if (ioctl(Term.OutFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      (size.ws_col < MinTerminalColumns || size.ws_row < MinTerminalLines)) {
    return RefuseSize("terminal", size.ws_col, size.ws_row);
  }
  const char* termName = std::getenv("TERM");
  if (termName == nullptr || *termName == '\0') return RefuseConsole("TERM is not set");
  // Looked up on its own first: a newterm that fails leaks its set-up.
  int lookup = 0;
  if (setupterm(termName, Term.OutFd, &lookup) != OK) {
    return RefuseConsole(std::string("unknown terminal type ") + termName);
  }
  // Without cursor addressing or clearing nothing of the screen can be
  // shown, yet keys would still act on it.
  const std::string lacking = LackingCapabilities();
  del_curterm(cur_term);
  if (!lacking.empty()) {
    return RefuseConsole(std::string("terminal type ") + termName + " cannot show the screen: it has no " + lacking);
  }
  Term.Xterm = std::strncmp(termName, "xterm", 5) == 0;
  Term.Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // The modes the terminal is handed back in at the end.
  Term.ShellModesKnown = tcgetattr(Term.InFd, &Term.ShellModes) == 0;

  // ncurses keeps break-signal handlers that are already in place.
  InstallBreakSignals();
  Term.Screen = newterm(nullptr, CursesOutput(), stdin);
  if (Term.Screen == nullptr) return RefuseConsole(std::string("unknown terminal type ") + termName);
  set_term(Term.Screen);
  KeepNormalScreen();
  if (COLS < MinTerminalColumns || LINES < MinTerminalLines) {
    // Only where the window size came from elsewhere than the terminal.
    int cols = COLS, rows = LINES;
    endwin();
    delscreen(Term.Screen);
    Term.Screen = nullptr;
    return RefuseSize("terminal", cols, rows);
  }
  Term.CanHideCursor = *Capability("civis") != '\0';
  SetUpColours();
  SetUpModes();

  // ncurses has the alternate screen's switch buffered from newterm: let it
  // out, then go back to the normal screen and clear it, as ncurses believes.
  // All of it goes out with the first screen, and the keypad and meta
  // switches (each written at once by ncurses) with it.
  BeginCursesOutput();
  if (Term.KeyPad != nullptr) {
    keypad(Term.KeyPad, TRUE);
    meta(Term.KeyPad, TRUE);
  }
  wrefresh(stdscr);
  EndCursesOutput();
  if (!Term.AltScreenKept) {
    SendCapability(Term.SavedRmcup.c_str());
    SendCapability(Capability("clear"));
  }
  if (Term.Xterm) WriteOut(MetaSendsEscapeOn);

  Console.Rows = static_cast<uint8_t>(std::min(LINES, MaxScreenRows));
  Console.Columns = COLS;
  Console.Lines = LINES;
  Term.Shown.assign(static_cast<size_t>(Console.Rows) * ScreenColumns * 2, 0);
  Term.RepaintAll = true;
  Term.Open = true;
  return true;
}

void TerminalClose(const ScreenCells& screen) {
  if (!Term.Open) return;
  if (Term.AltScreenKept) SendCapability(Term.SavedRmcup.c_str());
  // The last screen stays behind, clipped, even where a notice stood.
  if (Term.AltScreenKept || Term.NoticeUp) {
    Term.NoticeUp = false;
    Term.RepaintAll = true;
  }
  GatherPresent(screen);
  // No endwin here: it would clear the bottom line and move the cursor
  // there. The last screen stays; the terminal is left as the shell wants it.
  SendDefaultColours();
  SendCapability(Capability("rmkx"));
  // Shown even where the program ended with it hidden: a hidden cursor
  // would stay hidden in the user's shell.
  SendCapability(Capability("cnorm"));
  WriteCursorPos(Clip(screen.CursorCol, 1, std::min(ScreenColumns, COLS)),
                 Clip(screen.CursorRow, 1, std::max(std::min(screen.Rows, LINES), 1)));
  if (Console.LineFeedAtClose) WriteOut("\r\n");
  if (Term.Xterm) WriteOut(MetaSendsEscapeOff);
  FlushOut();
  // The shell's modes, as reset_shell_mode() would set them, without the
  // keypad switch it would write on its own: it is in the write above.
  if (Term.ShellModesKnown) {
    tcsetattr(Term.InFd, TCSADRAIN, &Term.ShellModes);
  } else {
    reset_shell_mode();
  }
  if (Term.KeyPad != nullptr) delwin(Term.KeyPad);
  Term.KeyPad = nullptr;
  Term.Open = false;
}

}  // namespace quor
