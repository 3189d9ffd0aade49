// The key wait beneath GetKey: one key or a break into LastKey, the terminal's
// size followed meanwhile. It never runs the shell hot key, so the shell-out's
// own screen can wait for a key with it.
#pragma once
#include <cstdint>
#include <string>

namespace quor {

// Waits for one key and sets Toolkit.LastKey. A pending break ends the run
// instead: its mark is drawn, LastKey is 0, BreakTaken() is then true and
// every caller returns at once. While the terminal is too small to show the
// screen, every key but the break keys is dropped, and one centred line says
// so instead of the screen. With `wakeOnResize`, a change of size to one that
// still shows the screen also ends the wait: false then, LastKey as it was.
bool WaitForKey(bool wakeOnResize);
// The scan's key-available test: does not wait, loses no key.
bool KeyPressed();
bool BreakTaken();
// The rows of the screen that the terminal shows now: all ScreenRows, or
// fewer when it was made shorter since the start.
uint8_t VisibleRows();

// The line shown while a terminal of cols by rows is too small, centred on
// it (1-based; cut to the terminal's width).
struct SizeNoticeLine {
  int Col, Row;
  std::string Text;
};
SizeNoticeLine SizeNotice(int cols, int rows);

}  // namespace quor
