// Keyboard input and idle: the key wait, LastKey, and the shell hot key.
#include "tui/Keyboard.h"

#include <sched.h>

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
