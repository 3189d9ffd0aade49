// The Windows console front end's set-up and close: the console refused or
// taken (its modes, cursor and active screen buffer kept to be given back),
// and given back at the end with the last screen on it.
#include "terminal/FrontEnd.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "terminal/ConsoleState.h"
#include "terminal/TerminalStateWindows.h"

namespace quor {

WindowsConsoleState WinConsole;

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

// Keys one by one, the break keys as the control handler's, no echo; the
// mouse left to the console's own selection, as the user had it.
DWORD ProgramInputMode() {
  return ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS |
         (WinConsole.InModeBefore & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE));
}

COORD WindowSize(HANDLE buffer) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return COORD{0, 0};
  return COORD{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
               static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

bool FitScreenBuffer(int cols, int rows) {
  // The window must fit inside the buffer at every step: it shrinks first
  // where it must, and never below the size wanted.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(WinConsole.Screen, &info);
  SMALL_RECT inner{0, 0, static_cast<SHORT>(std::min<int>(cols, info.dwSize.X) - 1),
                   static_cast<SHORT>(std::min<int>(rows, info.dwSize.Y) - 1)};
  SetConsoleWindowInfo(WinConsole.Screen, TRUE, &inner);
  if (!SetConsoleScreenBufferSize(WinConsole.Screen, COORD{static_cast<SHORT>(cols), static_cast<SHORT>(rows)})) {
    return false;
  }
  SMALL_RECT whole{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
  SetConsoleWindowInfo(WinConsole.Screen, TRUE, &whole);
  WinConsole.Columns = cols;
  WinConsole.Rows = rows;
  return true;
}

bool FollowWindowSize() {
  const COORD now = WindowSize(WinConsole.Screen);
  if (now.X <= 0 || now.Y <= 0) return false;
  if (now.X == Console.Columns && now.Y == Console.Lines) return false;
  FitScreenBuffer(now.X, now.Y);
  Console.Columns = now.X;
  Console.Lines = now.Y;
  Console.SizeChanged = true;
  // What the console shows is unknown now: the next present sends every
  // cell. Too small, the key wait shows a notice instead.
  WinConsole.RepaintAll = true;
  return true;
}

bool TerminalOpen() {
  WinConsole = WindowsConsoleState{};
  WinConsole.CursorShown = -1;
  WinConsole.In = GetStdHandle(STD_INPUT_HANDLE);
  if (!IsConsole(WinConsole.In) || !IsConsole(GetStdHandle(STD_OUTPUT_HANDLE))) {
    return RefuseConsole("standard input and output must be a console");
  }
  // The buffer the console shows now, whichever the parent made active.
  WinConsole.Original = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (WinConsole.Original == INVALID_HANDLE_VALUE) return RefuseConsole("the console's screen cannot be written");
  CONSOLE_SCREEN_BUFFER_INFO before{};
  GetConsoleScreenBufferInfo(WinConsole.Original, &before);
  const int cols = before.srWindow.Right - before.srWindow.Left + 1;
  const int rows = before.srWindow.Bottom - before.srWindow.Top + 1;
  if (cols < MinTerminalColumns || rows < MinTerminalLines) {
    CloseHandle(WinConsole.Original);
    return RefuseSize("console", cols, rows);
  }
  GetConsoleMode(WinConsole.In, &WinConsole.InModeBefore);
  GetConsoleMode(WinConsole.Original, &WinConsole.OutModeBefore);
  GetConsoleCursorInfo(WinConsole.Original, &WinConsole.CursorBefore);
  WinConsole.AttributesBefore = before.wAttributes;

  // A screen buffer of the program's own: the console's scrollback and what
  // it showed stay untouched until the end.
  WinConsole.Screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (WinConsole.Screen == INVALID_HANDLE_VALUE) {
    CloseHandle(WinConsole.Original);
    return RefuseConsole("the console gives no screen buffer");
  }
  FitScreenBuffer(cols, rows);
  const COORD size = WindowSize(WinConsole.Screen);
  WinConsole.BreakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  WinConsole.ClosedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  InstallBreakSignals();
  SetConsoleMode(WinConsole.In, ProgramInputMode());
  // Underlines (of the monochrome rendering) need the grid on every code
  // page; a console without it shows them plain.
  if (!SetConsoleMode(WinConsole.Screen, ENABLE_PROCESSED_OUTPUT | ENABLE_LVB_GRID_WORLDWIDE)) {
    SetConsoleMode(WinConsole.Screen, ENABLE_PROCESSED_OUTPUT);
  }
  SetConsoleActiveScreenBuffer(WinConsole.Screen);

  // The console always has its sixteen colours: only NO_COLOR takes them away.
  Console.Monochrome = NoColourAsked();
  Console.Rows = static_cast<uint8_t>(std::min<int>(size.Y, MaxScreenRows));
  Console.Columns = size.X;
  Console.Lines = size.Y;
  WinConsole.Shown.assign(static_cast<size_t>(Console.Rows) * ScreenColumns * 2, 0);
  WinConsole.RepaintAll = true;
  WinConsole.Open = true;
  return true;
}

void TerminalClose(const ScreenCells& screen) {
  if (!WinConsole.Open) return;
  // The last screen stays behind on the console's own buffer, in its
  // window, even where a notice stood; the scrollback above is as it was.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(WinConsole.Original, &info);
  const int cols = info.dwSize.X;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  WriteScreenRows(WinConsole.Original, screen, 0, rows - 1, info.srWindow.Top, cols);
  SetConsoleActiveScreenBuffer(WinConsole.Original);
  CloseHandle(WinConsole.Screen);
  WinConsole.Screen = nullptr;

  SetConsoleMode(WinConsole.In, WinConsole.InModeBefore);
  SetConsoleMode(WinConsole.Original, WinConsole.OutModeBefore);
  SetConsoleTextAttribute(WinConsole.Original, WinConsole.AttributesBefore);
  // Shown even where the program ended with it hidden.
  CONSOLE_CURSOR_INFO cursor = WinConsole.CursorBefore;
  cursor.bVisible = TRUE;
  if (cursor.dwSize == 0) cursor.dwSize = 25;
  SetConsoleCursorInfo(WinConsole.Original, &cursor);
  const int col = std::clamp(screen.CursorCol, 1, std::min(ScreenColumns, cols));
  const int row = std::clamp(screen.CursorRow, 1, std::max(std::min(screen.Rows, rows), 1));
  SetConsoleCursorPosition(WinConsole.Original,
                           COORD{static_cast<SHORT>(col - 1), static_cast<SHORT>(info.srWindow.Top + row - 1)});
  if (Console.LineFeedAtClose) {
    DWORD done = 0;
    WriteConsoleW(WinConsole.Original, L"\r\n", 2, &done, nullptr);
  }
  CloseHandle(WinConsole.Original);
  WinConsole.Original = nullptr;
  WinConsole.Open = false;
  SetEvent(WinConsole.ClosedEvent);
}

}  // namespace quor
