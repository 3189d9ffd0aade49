// The key wait: a key or a break into LastKey, the terminal's size followed.
#include "tui/KeyWait.h"

#include <algorithm>
#include <string>

#include "terminal/Console.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {

namespace {

// The console's mark of a break where the cursor stands; then the cursor
// goes below everything shown, so that the shell's prompt after the program
// ends lands under the screen and not inside the header panel. Below the
// last row the terminal's own line feed at the close makes the room, so the
// screen's top row goes to the scrollback instead of being lost.
void MarkBreak() {
  if (Toolkit.BeforeBreakMark != nullptr) Toolkit.BeforeBreakMark();
  WriteAt(Toolkit.CursorCol, Toolkit.CursorRow, Toolkit.CurrentAttr, "^C");
  const int row = LowestShownRow() + 1;
  if (row > Toolkit.ScreenRows) {
    SetCursorPos(1, Toolkit.ScreenRows);
    Console.LineFeedAtClose = true;
  } else {
    SetCursorPos(1, static_cast<uint8_t>(row));
  }
}

bool TerminalTooSmall() {
  return Console.Columns < MinTerminalColumns || Console.Lines < MinTerminalLines;
}

// The notice while the terminal is too small, the screen again once it is
// not. True when the size changed to one that shows the screen.
bool FollowTerminalSize() {
  const bool changed = Console.SizeChanged;
  Console.SizeChanged = false;
  if (TerminalTooSmall()) {
    if (!Console.NoticeShown || changed) {
      const SizeNoticeLine notice = SizeNotice(Console.Columns, Console.Lines);
      ConsoleShowNotice({static_cast<uint8_t>(std::min(notice.Col, 255)),
                         static_cast<uint8_t>(std::min(notice.Row, 255)), 0x07, notice.Text});
    }
    return false;
  }
  if (Console.NoticeShown) ConsoleHideNotice(ScreenView());
  return changed;
}

// A key or a break is waiting. A key pressed while the screen cannot be seen
// would act on what the operator does not see: it is dropped. `resized`:
// the size changed meanwhile to one that shows the screen.
bool KeyForTheScreen(bool& resized) {
  const bool waiting = ConsoleKeyWaiting();
  resized = FollowTerminalSize();
  if (waiting && !Console.BreakPending && TerminalTooSmall()) {
    ConsoleDropKeys();
    return false;
  }
  return waiting;
}

}  // namespace

bool WaitForKey(bool wakeOnResize) {
  if (Console.BreakTaken) return true;
  for (;;) {
    bool resized = false;
    if (KeyForTheScreen(resized)) break;
    if (resized && wakeOnResize) return false;
    ConsoleIdle(ScreenView());
  }
  if (Console.BreakPending) {
    Toolkit.LastKey = 0;
    MarkBreak();
    ConsoleTakeBreak();
    return true;
  }
  const uint8_t code = ConsoleReadKey();
  Toolkit.LastKey = code != 0 ? code : static_cast<uint16_t>(300 + ConsoleReadKey());
  return true;
}

bool KeyPressed() {
  bool resized = false;
  return KeyForTheScreen(resized);
}

uint8_t VisibleRows() {
  return static_cast<uint8_t>(std::clamp<int>(Console.Lines, 0, Toolkit.ScreenRows));
}

bool BreakTaken() {
  return Console.BreakTaken;
}

SizeNoticeLine SizeNotice(int cols, int rows) {
  std::string text = "Quor needs at least " + std::to_string(MinTerminalColumns) + "x" +
                     std::to_string(MinTerminalLines) + "; this terminal is now " + std::to_string(cols) + "x" +
                     std::to_string(rows);
  const int width = std::max(cols, 1);
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
  return {.Col = (width - static_cast<int>(text.size())) / 2 + 1, .Row = (std::max(rows, 1) + 1) / 2, .Text = text};
}

}  // namespace quor
