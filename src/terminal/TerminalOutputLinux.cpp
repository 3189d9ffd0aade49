// The terminal's output of the cells: each cell through the glyph and
// attribute tables into ncurses, the rows the row diff names, the cursor;
// what ncurses sends for them gathered into one write.
#include "terminal/TerminalOutputLinux.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "terminal/CellStyle.h"
#include "terminal/ConsoleState.h"
#include "terminal/FrontEnd.h"
#include "terminal/Glyphs.h"
#include "terminal/RowDiff.h"
#include "terminal/TerminalStateLinux.h"
#include "terminal/TerminalWriteLinux.h"

#include <curses.h>

namespace quor {

namespace {

constexpr size_t RowBytes = ScreenColumns * 2;

void MakeCell(cchar_t& cell, uint8_t ch, uint8_t attr) {
  CellStyle style = AttributeStyle(attr, Term.Mode, ch);
  attr_t attrs = A_NORMAL;
  if (style.Bold) attrs |= A_BOLD;
  if (style.Blink) attrs |= A_BLINK;
  if (style.Underline) attrs |= A_UNDERLINE;
  if (style.Reverse) attrs |= A_REVERSE;
  short pair = static_cast<short>(StylePair(style.Fg, style.Bg, Term.Mode));
  if (pair > 0 && pair <= MostColourPairs && !Term.PairMade[pair]) {
    init_pair(pair, static_cast<short>(style.Fg), static_cast<short>(style.Bg));
    Term.PairMade[pair] = true;
  }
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

void PresentRow(const ScreenCells& screen, int row, int cols) {
  cchar_t line[ScreenColumns];
  const uint8_t* cells = screen.Cells.data() + static_cast<size_t>(row) * RowBytes;
  for (int col = 0; col < cols; ++col) MakeCell(line[col], cells[col * 2], cells[col * 2 + 1]);
  mvwadd_wchnstr(stdscr, row, 0, line, cols);
}

// Where a terminal cannot hide its cursor, a hidden one waits in the
// bottom-right cell, where it covers no text.
void ParkCursor() {
  wmove(stdscr, std::max(LINES, 1) - 1, std::max(COLS, 1) - 1);
}

// curs_set's values: a tall cursor is curses' very visible one.
int CursesCursor(CursorLook look) {
  switch (look) {
    case CursorLook::Hidden: return 0;
    case CursorLook::Normal: return 1;
    case CursorLook::Tall: return 2;
  }
  return 1;
}

}  // namespace

void GatherPresent(const ScreenCells& screen) {
  if (!Term.Open || Term.NoticeUp) return;
  const int rows = std::min<int>(screen.Rows, LINES);
  const int cols = std::min(ScreenColumns, COLS);
  if (Term.Shown.size() != screen.Cells.size()) {
    Term.Shown.assign(screen.Cells.size(), 0);
    Term.RepaintAll = true;
  }
  if (Term.RepaintAll) clearok(curscr, TRUE);
  for (int row : ChangedRows(Term.Shown, screen.Cells, rows, RowBytes, Term.RepaintAll)) {
    PresentRow(screen, row, cols);
    std::memcpy(Term.Shown.data() + static_cast<size_t>(row) * RowBytes,
                screen.Cells.data() + static_cast<size_t>(row) * RowBytes, RowBytes);
  }
  Term.RepaintAll = false;

  BeginCursesOutput();
  const int wanted = CursesCursor(screen.Cursor);
  // Hidden before drawing, shown after it, so that it never flickers across.
  if (wanted == 0 && Term.CursorShown != 0) {
    curs_set(0);
    Term.CursorShown = 0;
  }
  if (wanted == 0 && !Term.CanHideCursor) {
    ParkCursor();
  } else {
    wmove(stdscr, Clip(screen.CursorRow, 1, std::max(rows, 1)) - 1, Clip(screen.CursorCol, 1, cols) - 1);
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (wanted != 0 && Term.CursorShown != wanted) {
    curs_set(wanted);
    Term.CursorShown = wanted;
  }
  EndCursesOutput();
}

void TerminalPresent(const ScreenCells& screen) {
  GatherPresent(screen);
  FlushOut();
}

void TerminalShowNotice(const ConsoleText& line) {
  if (!Term.Open) return;
  Term.NoticeUp = true;
  werase(stdscr);
  const int col = Clip(line.Col, 1, std::max(COLS, 1));
  const std::string text = PrintableText(line.Text, COLS - col + 1);
  mvwaddnstr(stdscr, Clip(line.Row, 1, std::max(LINES, 1)) - 1, col - 1, text.c_str(),
             static_cast<int>(text.size()));
  BeginCursesOutput();
  curs_set(0);
  Term.CursorShown = 0;
  if (!Term.CanHideCursor) ParkCursor();
  wnoutrefresh(stdscr);
  doupdate();
  EndCursesOutput();
  FlushOut();
}

void TerminalRepaintAll(const ScreenCells& screen) {
  if (!Term.Open) return;
  Term.NoticeUp = false;
  Term.RepaintAll = true;
  TerminalPresent(screen);
}

}  // namespace quor
