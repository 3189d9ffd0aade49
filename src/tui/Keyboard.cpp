// Keyboard input and idle.
#include "tui/Keyboard.h"

#include "platform/Console.h"
#include "platform/ShellOut.h"
#include "tui/Toolkit.h"

namespace quor {

void GetKey() {
  if (Console.BreakTaken) return;
  for (;;) {
    GiveTimeSlice();
    if (ConsoleKeyWaiting()) break;
    ConsoleIdle();
  }
  if (Console.BreakPending) {
    Toolkit.LastKey = 0;
    ConsoleTakeBreak();
    return;
  }
  uint8_t code = ConsoleReadKey();
  Toolkit.LastKey = code != 0 ? code : static_cast<uint16_t>(300 + ConsoleReadKey());
  if (Toolkit.ShellHotKeyEnabled && Toolkit.LastKey == Toolkit.ShellHotKey) ShellOut();
}

void GiveTimeSlice() {
  // No multitasker answers on this platform; the wait itself blocks in the
  // operating system (ConsoleIdle).
}

bool KeyPressed() {
  return ConsoleKeyWaiting();
}

bool BreakTaken() {
  return Console.BreakTaken;
}

}  // namespace quor
