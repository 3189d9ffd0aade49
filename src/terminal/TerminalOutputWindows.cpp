// The Windows console front end's output: the rows the row diff names
// written with WriteConsoleOutputW, each cell its CP437 glyph and its PC
// attribute, which is the console's own; the cursor; the size notice.
#include "terminal/FrontEnd.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "terminal/CellStyle.h"
#include "terminal/ConsoleState.h"
#include "terminal/Glyphs.h"
#include "terminal/RowDiff.h"
#include "terminal/TerminalStateWindows.h"

namespace quor {

namespace {

constexpr size_t RowBytes = ScreenColumns * 2;
constexpr WORD BlankAttr = 0x07;
constexpr DWORD NormalCursorSize = 25;
constexpr DWORD TallCursorSize = 100;
constexpr int MaxCellsPerWrite = 16000;

void ClearBuffer() {
  const DWORD cells = static_cast<DWORD>(WinConsole.Columns) * static_cast<DWORD>(WinConsole.Rows);
  DWORD done = 0;
  FillConsoleOutputCharacterW(WinConsole.Screen, L' ', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(WinConsole.Screen, BlankAttr, cells, COORD{0, 0}, &done);
}

void ShowCursor(DWORD size) {
  if (WinConsole.CursorShown == static_cast<int>(size)) return;
  CONSOLE_CURSOR_INFO cursor{size == 0 ? NormalCursorSize : size, size != 0};
  SetConsoleCursorInfo(WinConsole.Screen, &cursor);
  WinConsole.CursorShown = static_cast<int>(size);
}

DWORD CursorSize(CursorLook look) {
  switch (look) {
    case CursorLook::Hidden: return 0;
    case CursorLook::Normal: return NormalCursorSize;
    case CursorLook::Tall: return TallCursorSize;
  }
  return NormalCursorSize;
}

// A cell's attribute as the console shows it: its own, or without colours
// the monochrome adapter's rendering in the console's grey, white and
// reverse.
WORD ConsoleAttribute(uint8_t attr, uint8_t ch) {
  if (!Console.Monochrome) return attr;
  const CellStyle style = AttributeStyle(attr, ColourMode::Monochrome, ch);
  WORD shown = style.Reverse ? BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE
                             : FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  if (style.Bold) shown |= FOREGROUND_INTENSITY;
  if (style.Underline) shown |= COMMON_LVB_UNDERSCORE;
  return shown;
}

}  // namespace

void WriteScreenRows(HANDLE buffer, const ScreenCells& screen, int first, int last, int at, int cols) {
  if (last < first || cols <= 0) return;
  const int rows = last - first + 1;
  std::vector<CHAR_INFO> block(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  for (int r = 0; r < rows; ++r) {
    CHAR_INFO* line = block.data() + static_cast<size_t>(r) * static_cast<size_t>(cols);
    for (int col = 0; col < cols; ++col) {
      line[col].Char.UnicodeChar = L' ';
      line[col].Attributes = BlankAttr;
    }
    const int row = first + r;
    if (row >= screen.Rows) continue;
    const uint8_t* cells = screen.Cells.data() + static_cast<size_t>(row) * RowBytes;
    for (int col = 0; col < std::min(cols, ScreenColumns); ++col) {
      line[col].Char.UnicodeChar = static_cast<wchar_t>(Cp437Glyph(cells[col * 2]));
      line[col].Attributes = ConsoleAttribute(cells[col * 2 + 1], cells[col * 2]);
    }
  }
  // Older consoles take at most 64 KiB a call: a very large window goes in
  // slices of rows.
  const int sliceRows = std::max(1, MaxCellsPerWrite / cols);
  for (int from = 0; from < rows; from += sliceRows) {
    const int count = std::min(sliceRows, rows - from);
    SMALL_RECT area{0, static_cast<SHORT>(at + from), static_cast<SHORT>(cols - 1),
                    static_cast<SHORT>(at + from + count - 1)};
    WriteConsoleOutputW(buffer, block.data() + static_cast<size_t>(from) * static_cast<size_t>(cols),
                        COORD{static_cast<SHORT>(cols), static_cast<SHORT>(count)}, COORD{0, 0}, &area);
  }
}

std::wstring PrintableWide(std::string_view text, int room) {
  std::wstring out;
  for (char c : text.substr(0, static_cast<size_t>(std::max(room, 0)))) {
    out.push_back(c >= 0x20 && c < 0x7F ? static_cast<wchar_t>(c) : L' ');
  }
  return out;
}

void TerminalPresent(const ScreenCells& screen) {
  if (!WinConsole.Open || WinConsole.NoticeUp) return;
  const int rows = std::min(screen.Rows, WinConsole.Rows);
  const int cols = std::min(ScreenColumns, WinConsole.Columns);
  if (WinConsole.Shown.size() != screen.Cells.size()) {
    WinConsole.Shown.assign(screen.Cells.size(), 0);
    WinConsole.RepaintAll = true;
  }
  const DWORD size = CursorSize(screen.Cursor);
  // Hidden before drawing, shown after it, so that it never flickers across.
  if (size == 0) ShowCursor(0);
  const std::vector<int> changed = ChangedRows(WinConsole.Shown, screen.Cells, rows, RowBytes, WinConsole.RepaintAll);
  if (WinConsole.RepaintAll) {
    // Every row of the buffer: columns past the 80th, and rows past the
    // screen's, blank.
    WriteScreenRows(WinConsole.Screen, screen, 0, WinConsole.Rows - 1, 0, WinConsole.Columns);
  } else if (!changed.empty()) {
    // The rows from the first changed one to the last, in one write, so
    // that a frame is never seen half drawn.
    WriteScreenRows(WinConsole.Screen, screen, changed.front(), changed.back(), changed.front(), cols);
  }
  for (int row : changed) {
    std::memcpy(WinConsole.Shown.data() + static_cast<size_t>(row) * RowBytes,
                screen.Cells.data() + static_cast<size_t>(row) * RowBytes, RowBytes);
  }
  WinConsole.RepaintAll = false;
  const int col = std::clamp(screen.CursorCol, 1, std::max(cols, 1));
  const int row = std::clamp(screen.CursorRow, 1, std::max(rows, 1));
  SetConsoleCursorPosition(WinConsole.Screen, COORD{static_cast<SHORT>(col - 1), static_cast<SHORT>(row - 1)});
  if (size != 0) ShowCursor(size);
}

void TerminalShowNotice(const ConsoleText& line) {
  if (!WinConsole.Open) return;
  WinConsole.NoticeUp = true;
  ClearBuffer();
  const int col = std::clamp<int>(line.Col, 1, std::max(WinConsole.Columns, 1));
  const int row = std::clamp<int>(line.Row, 1, std::max(WinConsole.Rows, 1));
  const std::wstring text = PrintableWide(line.Text, WinConsole.Columns - col + 1);
  DWORD done = 0;
  WriteConsoleOutputCharacterW(WinConsole.Screen, text.c_str(), static_cast<DWORD>(text.size()),
                               COORD{static_cast<SHORT>(col - 1), static_cast<SHORT>(row - 1)}, &done);
  ShowCursor(0);
}

void TerminalRepaintAll(const ScreenCells& screen) {
  if (!WinConsole.Open) return;
  WinConsole.NoticeUp = false;
  WinConsole.RepaintAll = true;
  TerminalPresent(screen);
}

}  // namespace quor
