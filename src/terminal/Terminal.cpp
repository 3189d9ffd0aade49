// The terminal front end's output half: setting the terminal up and leaving
// it usable, showing the cell array and the cursor, and handing the terminal
// to a child program and back.
#include "terminal/Terminal.h"

#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "terminal/Console.h"
#include "terminal/Glyphs.h"
#include "terminal/TerminalKeys.h"
#include "terminal/TerminalState.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

#include <curses.h>
// <term.h> defines macros such as `lines` and `columns`: it comes last.
#include <term.h>

namespace quor {

TerminalState Term;

namespace {

constexpr int MinColumns = MinTerminalColumns;
constexpr int MinRows = MinTerminalLines;
constexpr std::string_view MetaSendsEscapeOn = "\x1b[?1036h";
constexpr std::string_view MetaSendsEscapeOff = "\x1b[?1036l";

bool Refuse(std::string_view reason) {
  std::string line = "quor: ";
  line += reason;
  line += '\n';
  std::fputs(line.c_str(), stderr);
  return false;
}

std::string SizeText(int cols, int rows) {
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + 12, cols).ptr;
  *end++ = 'x';
  end = std::to_chars(end, end + 12, rows).ptr;
  return std::string(buffer, end);
}

bool RefuseSize(int cols, int rows) {
  return Refuse("the terminal is " + SizeText(cols, rows) + "; it must be at least " +
                SizeText(MinColumns, MinRows));
}

// A terminfo string, or empty when the terminal has none.
const char* Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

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

// The program's own text as it may go to the terminal: at most `room`
// characters, any but printable ASCII as a space.
std::string PrintableText(std::string_view text, int room) {
  std::string out;
  for (char c : text.substr(0, static_cast<size_t>(std::max(room, 0)))) {
    out.push_back(c >= 0x20 && c < 0x7F ? c : ' ');
  }
  return out;
}

// Straight to the terminal, behind whatever ncurses has already flushed.
void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(Term.OutFd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

int PutByte(int c) {
  const char byte = static_cast<char>(c);
  WriteOut(std::string_view(&byte, 1));
  return c;
}

// A terminfo string, its padding ("$<5>") handled by the terminfo library.
void SendCapability(const char* value) {
  if (value != nullptr && *value != '\0') tputs(value, 1, PutByte);
}

void WriteCursorPos(int col, int row) {
  const char* cup = Capability("cup");
  if (*cup == '\0') return;
  SendCapability(tiparm(cup, row - 1, col - 1));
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
  const char* noColour = std::getenv("NO_COLOR");
  bool monochrome = (noColour != nullptr && *noColour != '\0') || !has_colors();
  if (!monochrome) start_color();
  Term.Mode = ColourModeFor(monochrome, monochrome ? 0 : COLORS, monochrome ? 0 : COLOR_PAIRS);
  Console.Monochrome = Term.Mode == ColourMode::Monochrome;
  if (Term.Mode == ColourMode::Monochrome) return;
  const int colours = Term.Mode == ColourMode::Colours16 ? 16 : 8;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < colours; ++fg) {
      int pair = StylePair(fg, bg, Term.Mode);
      if (pair != 0) init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
    }
  }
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
  if (Term.KeyPad != nullptr) {
    keypad(Term.KeyPad, TRUE);
    meta(Term.KeyPad, TRUE);
    nodelay(Term.KeyPad, TRUE);
  }
}

void MakeCell(cchar_t& cell, uint8_t ch, uint8_t attr) {
  CellStyle style = AttributeStyle(attr, Term.Mode, ch);
  attr_t attrs = A_NORMAL;
  if (style.Bold) attrs |= A_BOLD;
  if (style.Blink) attrs |= A_BLINK;
  if (style.Underline) attrs |= A_UNDERLINE;
  if (style.Reverse) attrs |= A_REVERSE;
  short pair = static_cast<short>(StylePair(style.Fg, style.Bg, Term.Mode));
  wchar_t text[2] = {L' ', 0};
  if (Term.Utf8) {
    text[0] = static_cast<wchar_t>(Cp437Glyph(ch));
  } else {
    FallbackGlyph glyph = Cp437Fallback(ch);
    switch (glyph.Kind) {
      case FallbackKind::Plain:
        text[0] = static_cast<wchar_t>(static_cast<unsigned char>(glyph.Ch));
        break;
      case FallbackKind::LineSet: {
        // ncurses' own table knows the terminal's line-drawing set and its
        // ASCII stand-ins where there is none.
        wchar_t lineText[CCHARW_MAX + 1] = {};
        attr_t lineAttrs = A_NORMAL;
        short linePair = 0;
        if (getcchar(NCURSES_WACS(glyph.Ch), lineText, &lineAttrs, &linePair, nullptr) != ERR &&
            lineText[0] >= 0x20 && lineText[0] < 0x7F) {
          text[0] = lineText[0];
          attrs |= lineAttrs & A_ALTCHARSET;
        } else {
          text[0] = L'+';
        }
        break;
      }
      case FallbackKind::ReverseSpace:
        text[0] = L' ';
        attrs ^= A_REVERSE;
        break;
    }
  }
  setcchar(&cell, text, attrs, pair, nullptr);
}

void PresentRow(int row, int cols) {
  cchar_t line[ScreenColumns];
  for (int col = 0; col < cols; ++col) {
    MakeCell(line[col], CellChar(col + 1, row + 1), CellAttr(col + 1, row + 1));
  }
  mvwadd_wchnstr(stdscr, row, 0, line, cols);
}

// The cursor's shape, as near as a terminal comes: a tall one is curses'
// very visible cursor, a short one (lines 7 to 8) the normal one.
int WantedCursor() {
  if (Toolkit.CursorHidden) return 0;
  int start = Toolkit.CursorStart, end = Toolkit.CursorEnd;
  return end - start >= 4 ? 2 : 1;
}

int Clip(int value, int low, int high) {
  return std::max(low, std::min(value, high));
}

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

bool TerminalOpen() {
  Term = TerminalState{};
  Term.InFd = STDIN_FILENO;
  Term.OutFd = STDOUT_FILENO;
  Term.CursorShown = -1;
  if (!isatty(Term.InFd) || !isatty(Term.OutFd)) {
    return Refuse("standard input and output must be a terminal");
  }
  winsize size{};
  if (ioctl(Term.OutFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      (size.ws_col < MinColumns || size.ws_row < MinRows)) {
    return RefuseSize(size.ws_col, size.ws_row);
  }
  const char* termName = std::getenv("TERM");
  if (termName == nullptr || *termName == '\0') return Refuse("TERM is not set");
  // Looked up on its own first: a newterm that fails leaks its set-up.
  int lookup = 0;
  if (setupterm(termName, Term.OutFd, &lookup) != OK) {
    return Refuse(std::string("unknown terminal type ") + termName);
  }
  // Without cursor addressing or clearing nothing of the screen can be
  // shown, yet keys would still act on it.
  const std::string lacking = LackingCapabilities();
  del_curterm(cur_term);
  if (!lacking.empty()) {
    return Refuse(std::string("terminal type ") + termName + " cannot show the screen: it has no " + lacking);
  }
  Term.Xterm = std::strncmp(termName, "xterm", 5) == 0;
  Term.Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  // ncurses keeps break-signal handlers that are already in place.
  InstallBreakSignals();
  Term.Screen = newterm(nullptr, stdout, stdin);
  if (Term.Screen == nullptr) return Refuse(std::string("unknown terminal type ") + termName);
  set_term(Term.Screen);
  KeepNormalScreen();
  if (COLS < MinColumns || LINES < MinRows) {
    // Only where the window size came from elsewhere than the terminal.
    int cols = COLS, rows = LINES;
    endwin();
    delscreen(Term.Screen);
    Term.Screen = nullptr;
    return RefuseSize(cols, rows);
  }
  SetUpColours();
  SetUpModes();

  // ncurses has the alternate screen's switch buffered from newterm: let it
  // out, then go back to the normal screen and clear it, as ncurses believes.
  wrefresh(stdscr);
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

void TerminalPresent() {
  if (!Term.Open || Term.NoticeUp) return;
  const int rows = std::min<int>(Toolkit.ScreenRows, LINES);
  const int cols = std::min(ScreenColumns, COLS);
  const size_t rowBytes = ScreenColumns * 2;
  if (Term.Shown.size() != Toolkit.VideoMemory.size()) {
    Term.Shown.assign(Toolkit.VideoMemory.size(), 0);
    Term.RepaintAll = true;
  }
  if (Term.RepaintAll) clearok(curscr, TRUE);
  for (int row = 0; row < rows; ++row) {
    const size_t offset = static_cast<size_t>(row) * rowBytes;
    if (offset + rowBytes > Toolkit.VideoMemory.size()) break;
    const uint8_t* now = Toolkit.VideoMemory.data() + offset;
    uint8_t* shown = Term.Shown.data() + offset;
    if (!Term.RepaintAll && std::memcmp(now, shown, rowBytes) == 0) continue;
    PresentRow(row, cols);
    std::memcpy(shown, now, rowBytes);
  }
  Term.RepaintAll = false;

  const int wanted = WantedCursor();
  // Hidden before drawing, shown after it, so that it never flickers across.
  if (wanted == 0 && Term.CursorShown != 0) {
    curs_set(0);
    Term.CursorShown = 0;
  }
  wmove(stdscr, Clip(Toolkit.CursorRow, 1, std::max(rows, 1)) - 1, Clip(Toolkit.CursorCol, 1, cols) - 1);
  wnoutrefresh(stdscr);
  doupdate();
  if (wanted != 0 && Term.CursorShown != wanted) {
    curs_set(wanted);
    Term.CursorShown = wanted;
  }
}

void TerminalShowNotice(const ConsoleText& line) {
  if (!Term.Open) return;
  Term.NoticeUp = true;
  werase(stdscr);
  const int col = Clip(line.Col, 1, std::max(COLS, 1));
  const std::string text = PrintableText(line.Text, COLS - col + 1);
  mvwaddnstr(stdscr, Clip(line.Row, 1, std::max(LINES, 1)) - 1, col - 1, text.c_str(),
             static_cast<int>(text.size()));
  curs_set(0);
  Term.CursorShown = 0;
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalRepaintAll() {
  if (!Term.Open) return;
  Term.NoticeUp = false;
  Term.RepaintAll = true;
  TerminalPresent();
}

void TerminalShellBegin(std::span<const ConsoleText> prompt, uint8_t col, uint8_t row) {
  if (!Term.Open) return;
  Term.ForegroundBeforeShell = tcgetpgrp(Term.InFd);
  def_prog_mode();
  endwin();
  // The child writes in the terminal's own colours: its screen is cleared in
  // them too, not in whatever the program drew last.
  SendCapability(Capability("sgr0"));
  if (Term.Mode != ColourMode::Monochrome) SendCapability(Capability("op"));
  SendCapability(Capability("clear"));
  const int cols = std::min(ScreenColumns, COLS);
  const int rows = std::max(std::min<int>(Toolkit.ScreenRows, LINES), 1);
  for (const ConsoleText& line : prompt) {
    WriteCursorPos(Clip(line.Col, 1, cols), Clip(line.Row, 1, rows));
    if ((line.Attr & 0x08) != 0) SendCapability(Capability("bold"));
    WriteOut(PrintableText(line.Text, cols - line.Col + 1));
    SendCapability(Capability("sgr0"));
  }
  // endwin leaves the cursor on the last line: the child starts where the
  // prompt puts it.
  WriteCursorPos(Clip(col, 1, cols), Clip(row, 1, rows));
  if (Term.Xterm) WriteOut(MetaSendsEscapeOff);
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

void TerminalClose() {
  if (!Term.Open) return;
  if (Term.AltScreenKept) SendCapability(Term.SavedRmcup.c_str());
  // The last screen stays behind, clipped, even where a notice stood.
  if (Term.AltScreenKept || Term.NoticeUp) TerminalRepaintAll();
  // No endwin here: it would clear the bottom line and move the cursor
  // there. The last screen stays; the terminal is left as the shell wants it.
  SendCapability(Capability("sgr0"));
  if (Term.Mode != ColourMode::Monochrome) SendCapability(Capability("op"));
  SendCapability(Capability("rmkx"));
  // Shown even where the program ended with it hidden: a hidden cursor
  // would stay hidden in the user's shell.
  SendCapability(Capability("cnorm"));
  WriteCursorPos(Clip(Toolkit.CursorCol, 1, std::min(ScreenColumns, COLS)),
                 Clip(Toolkit.CursorRow, 1, std::max(std::min<int>(Toolkit.ScreenRows, LINES), 1)));
  if (Console.LineFeedAtClose) WriteOut("\r\n");
  if (Term.Xterm) WriteOut(MetaSendsEscapeOff);
  reset_shell_mode();
  if (Term.KeyPad != nullptr) delwin(Term.KeyPad);
  Term.KeyPad = nullptr;
  Term.Open = false;
}

}  // namespace quor
