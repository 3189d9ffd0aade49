// Keyboard input and idle: the key wait with the shell hot key.
#include "tui/Keyboard.h"

#include "tui/KeyWait.h"
#include "tui/ShellScreen.h"
#include "tui/Toolkit.h"

namespace quor {

namespace {

// A key, a break, or (with `wakeOnResize`) a resize; the hot key runs the
// shell-out from wherever the program waits.
bool WaitWithHotKey(bool wakeOnResize) {
  if (!WaitForKey(wakeOnResize)) return false;
  if (!BreakTaken() && Toolkit.ShellHotKeyEnabled && Toolkit.LastKey == Toolkit.ShellHotKey) ShellOut();
  return true;
}

}  // namespace

void GetKey() {
  WaitWithHotKey(false);
}

bool GetKeyOrResize() {
  return WaitWithHotKey(true);
}

}  // namespace quor
