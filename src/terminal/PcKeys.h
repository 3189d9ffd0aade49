// The PC keyboard's codes, which both key decoders give: a key as its
// character code, or 0 and its scan code; Alt with a letter or digit; the
// cursor keys with Ctrl and Alt; the function keys with their modifiers.
// Pure.
#pragma once
#include <cstdint>
#include <vector>

namespace quor {

// The scan code of every key sequence that is not one of ours (an escape
// sequence nobody knows, a meta byte of no letter, a character outside code
// page 437): 300 + 255 = 555, a code no caller acts on. No PC key has it.
constexpr uint8_t UnknownKeyScan = 255;

// What one key comes to: a character code, or 0 and a scan code.
struct ConsoleKey {
  uint8_t Char;
  uint8_t Scan;  // used when Char is 0
};

constexpr ConsoleKey Ordinary(uint8_t ch) {
  return {.Char = ch, .Scan = 0};
}
constexpr ConsoleKey Extended(uint8_t scan) {
  return {.Char = 0, .Scan = scan};
}
constexpr ConsoleKey Unknown() {
  return {.Char = 0, .Scan = UnknownKeyScan};
}

// The console bytes of a key.
void AppendKey(ConsoleKey key, std::vector<uint8_t>& out);

// The PC scan code of a letter (either case) or digit key, the code that
// Alt with it gives; 0 for any other character.
uint8_t AltScan(int ch);

// The cursor keys (and the keypad's 5) and what they give plain, with Ctrl
// and with Alt; 0: no such key.
enum class CursorKey : uint8_t { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Centre };
struct CursorScans {
  uint8_t Plain, Ctrl, Alt;
};
CursorScans CursorKeyScans(CursorKey key);

// Function key n (1..12); Alt wins over Ctrl, and Ctrl over Shift, as on
// the PC keyboard.
uint8_t FunctionKeyScan(int n, bool shift, bool ctrl, bool alt);

// A character through the code page 437 table; Unknown() outside it.
ConsoleKey Cp437Key(char32_t codePoint);

}  // namespace quor
