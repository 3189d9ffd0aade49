// Keyboard input and idle: every key is read through GetKey into LastKey
// (the key codes are the toolkit's, beside LastKey).
#pragma once

#include "tui/KeyWait.h"

namespace quor {

// Waits for one key, sets Toolkit.LastKey, runs ShellOut on the hot key. A
// pending break ends the run instead: BreakTaken() is then true and every
// caller returns at once.
// While the terminal is too small to show the screen, every key but the
// break keys is dropped, and one centred line says so instead of the screen.
void GetKey();
// GetKey for a screen laid out by the terminal's height: a change of size to
// one that still shows the screen also ends the wait. False then, with
// LastKey as it was; true for a key (or a break) as GetKey gives it.
bool GetKeyOrResize();

}  // namespace quor
