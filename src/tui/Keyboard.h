// Keyboard input and idle: every key is read through GetKey into LastKey.
#pragma once
#include <cstdint>

namespace quor {

// Key codes acted on: ordinary keys are their character codes, extended keys
// 300 + their PC scan code.
constexpr uint16_t EnterKey = 13;
constexpr uint16_t EscKey = 27;
constexpr uint16_t AltJKey = 336;

// Waits for one key, sets Toolkit.LastKey, runs ShellOut on the hot key. A
// pending break ends the run instead: BreakTaken() is then true and every
// caller returns at once.
void GetKey();
void GiveTimeSlice();
// The scan's key-available test: does not wait, loses no key.
bool KeyPressed();
bool BreakTaken();

}  // namespace quor
