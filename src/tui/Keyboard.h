// Keyboard input and idle: every key is read through GetKey into LastKey.
#pragma once
#include <cstdint>
#include <string>

namespace quor {

// Key codes acted on: ordinary keys are their character codes, extended keys
// 300 + their PC scan code.
constexpr uint16_t EnterKey = 13;
constexpr uint16_t EscKey = 27;
constexpr uint16_t AltJKey = 336;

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
