// The console handed to a child program and taken back: the console's own
// screen buffer, modes and cursor while the child runs, the program's after.
#include "terminal/FrontEnd.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "terminal/ConsoleState.h"
#include "terminal/TerminalStateWindows.h"

namespace quor {

void TerminalShellBegin(const ScreenCells& screen, std::span<const ConsoleText> prompt) {
  if (!WinConsole.Open) return;
  InterlockedExchange(&WinConsole.ChildRunning, 1);
  SetConsoleMode(WinConsole.In, WinConsole.InModeBefore);
  SetConsoleMode(WinConsole.Original, WinConsole.OutModeBefore);
  SetConsoleActiveScreenBuffer(WinConsole.Original);
  // The child writes in the console's own colours: its screen is cleared
  // in them too, in the window the console shows.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(WinConsole.Original, &info);
  const SHORT top = info.srWindow.Top;
  const int cols = std::min<int>(ScreenColumns, info.dwSize.X);
  const int rows = std::max(std::min<int>(screen.Rows, info.srWindow.Bottom - top + 1), 1);
  const DWORD window = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.srWindow.Bottom - top + 1);
  DWORD done = 0;
  FillConsoleOutputCharacterW(WinConsole.Original, L' ', window, COORD{0, top}, &done);
  FillConsoleOutputAttribute(WinConsole.Original, WinConsole.AttributesBefore, window, COORD{0, top}, &done);
  for (const ConsoleText& line : prompt) {
    const int col = std::clamp<int>(line.Col, 1, cols);
    const int row = std::clamp<int>(line.Row, 1, rows);
    const std::wstring text = PrintableWide(line.Text, cols - col + 1);
    const COORD at{static_cast<SHORT>(col - 1), static_cast<SHORT>(top + row - 1)};
    WriteConsoleOutputCharacterW(WinConsole.Original, text.c_str(), static_cast<DWORD>(text.size()), at, &done);
    const WORD attr = WinConsole.AttributesBefore | ((line.Attr & 0x08) != 0 ? FOREGROUND_INTENSITY : 0);
    FillConsoleOutputAttribute(WinConsole.Original, attr, static_cast<DWORD>(text.size()), at, &done);
  }
  SetConsoleCursorInfo(WinConsole.Original, &WinConsole.CursorBefore);
  const int col = std::clamp(screen.CursorCol, 1, cols);
  const int row = std::clamp(screen.CursorRow, 1, rows);
  SetConsoleCursorPosition(WinConsole.Original, COORD{static_cast<SHORT>(col - 1), static_cast<SHORT>(top + row - 1)});
}

void TerminalShellEnd() {
  if (!WinConsole.Open) return;
  SetConsoleActiveScreenBuffer(WinConsole.Screen);
  SetConsoleMode(WinConsole.In, ProgramInputMode());
  InterlockedExchange(&WinConsole.ChildRunning, 0);
  // The window may have changed size meanwhile; the child may have drawn
  // anything and left the cursor in any state.
  FollowWindowSize();
  WinConsole.RepaintAll = true;
  WinConsole.CursorShown = -1;
}

}  // namespace quor
