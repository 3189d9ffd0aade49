// The Windows console's key events as console key bytes: an ordinary key as
// its character code, an extended key as 0 and its PC scan code, which the
// console gives directly. Pure: an event comes in as plain values, so that
// its table of cases runs on any system.
#pragma once
#include <cstdint>
#include <vector>

namespace quor {

// The console's control-key bits (dwControlKeyState).
constexpr uint32_t RightAltPressed = 0x0001;
constexpr uint32_t LeftAltPressed = 0x0002;
constexpr uint32_t RightCtrlPressed = 0x0004;
constexpr uint32_t LeftCtrlPressed = 0x0008;
constexpr uint32_t ShiftPressed = 0x0010;

// One KEY_EVENT_RECORD's values.
struct ConsoleKeyEvent {
  bool Down;
  uint16_t Repeat;      // the console's repeat count (0 taken as 1)
  uint16_t VirtualKey;  // VK_ code
  uint16_t ScanCode;    // the keyboard's own, the PC's scan code
  char16_t Char;        // the UTF-16 unit typed, 0 for none
  uint32_t Controls;
};

// Appends the console bytes the event gives (none for a key let go, a
// modifier alone, or a key up).
void DecodeKeyEvent(const ConsoleKeyEvent& event, std::vector<uint8_t>& out);

}  // namespace quor
