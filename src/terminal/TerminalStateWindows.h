// What the Windows console front end's parts share: the console's handles,
// what it was like before the program took it, the cells last shown.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/ConsoleState.h"

namespace quor {

struct WindowsConsoleState {
  HANDLE In;          // the console's input
  HANDLE Original;    // the screen buffer the program found active
  HANDLE Screen;      // the program's own, active while it runs
  HANDLE BreakEvent;  // set by the control handler: wakes the key wait
  HANDLE ClosedEvent; // set once the console is given back
  bool Open;

  // What the console was like, given back at the end and around a child.
  DWORD InModeBefore, OutModeBefore;
  CONSOLE_CURSOR_INFO CursorBefore;
  WORD AttributesBefore;

  // Output half.
  int Columns, Rows;           // the program's screen buffer: the window's size
  std::vector<uint8_t> Shown;  // the cells as last presented, rows of 80 cells
  bool RepaintAll;             // the buffer's content is unknown: send everything
  bool NoticeUp;               // a notice stands in for the cells
  int CursorShown;             // 0 hidden, else the cursor's size; -1 unknown

  // A child runs on the console: the break keys are its own.
  volatile LONG ChildRunning;
};

extern WindowsConsoleState WinConsole;

// The console's input mode while the program reads keys.
DWORD ProgramInputMode();
// Writes rows first..last (0-based) of the screen from row `at` of a
// buffer, `cols` cells wide: their cells, and blanks past the 80th or for a
// row the screen lacks. One call: the console never shows half of it.
void WriteScreenRows(HANDLE buffer, const ScreenCells& screen, int first, int last, int at, int cols);
// The program's own text as it may go to the console: at most `room`
// characters, any but printable ASCII as a space.
std::wstring PrintableWide(std::string_view text, int room);
// Rows and columns of a screen buffer's window.
COORD WindowSize(HANDLE buffer);
// Makes the program's buffer exactly as large as its window, so that the
// console shows no scroll bars; false when it could not be changed.
bool FitScreenBuffer(int cols, int rows);
// Notes a change of the window's size: the console's size, SizeChanged,
// a full repaint. True when it changed.
bool FollowWindowSize();

}  // namespace quor
