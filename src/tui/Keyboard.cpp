// Keyboard input and idle: the key wait, LastKey, and the shell hot key.
#include "tui/Keyboard.h"

#include <sched.h>

#include "platform/Console.h"
#include "platform/ShellOut.h"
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
  WriteAt(Toolkit.CursorCol, Toolkit.CursorRow, Toolkit.CurrentAttr, "^C");
  const int row = LowestShownRow() + 1;
  if (row > Toolkit.ScreenRows) {
    SetCursorPos(1, Toolkit.ScreenRows);
    Console.LineFeedAtClose = true;
  } else {
    SetCursorPos(1, static_cast<uint8_t>(row));
  }
}

}  // namespace

void GetKey() {
  if (Console.BreakTaken) return;
  for (;;) {
    GiveTimeSlice();
    if (ConsoleKeyWaiting()) break;
    ConsoleIdle();
  }
  if (Console.BreakPending) {
    Toolkit.LastKey = 0;
    MarkBreak();
    ConsoleTakeBreak();
    return;
  }
  const uint8_t code = ConsoleReadKey();
  Toolkit.LastKey = code != 0 ? code : static_cast<uint16_t>(300 + ConsoleReadKey());
  if (Toolkit.ShellHotKeyEnabled && Toolkit.LastKey == Toolkit.ShellHotKey) ShellOut();
}

void GiveTimeSlice() {
  // No multitasker answers here, so IdleCall stays disabled and the wait
  // blocks in the operating system instead (ConsoleIdle). Were it enabled,
  // yielding the processor is what its call amounts to.
  if (Toolkit.IdleCall.Enabled) sched_yield();
}

bool KeyPressed() {
  return ConsoleKeyWaiting();
}

bool BreakTaken() {
  return Console.BreakTaken;
}

}  // namespace quor
