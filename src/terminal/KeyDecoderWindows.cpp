// The Windows console's key events decoded: Alt with a letter or digit as
// the PC's Alt scan codes (either Alt; AltGr's characters stay characters),
// function and cursor keys with their modifiers as the PC's scan codes, any
// other character through the code page 437 table.
#include "terminal/KeyDecoderWindows.h"

#include "terminal/Glyphs.h"
#include "terminal/KeyDecoderLinux.h"

namespace quor {

namespace {

// The VK_ codes this decoder tells apart.
constexpr uint16_t VkTab = 0x09, VkClear = 0x0C, VkShift = 0x10, VkControl = 0x11, VkMenu = 0x12, VkPause = 0x13,
                   VkCapital = 0x14, VkPrior = 0x21, VkNext = 0x22, VkEnd = 0x23, VkHome = 0x24, VkLeft = 0x25,
                   VkUp = 0x26, VkRight = 0x27, VkDown = 0x28, VkInsert = 0x2D, VkDelete = 0x2E, VkLWin = 0x5B,
                   VkRWin = 0x5C, VkApps = 0x5D, VkF1 = 0x70, VkF12 = 0x7B, VkNumLock = 0x90, VkScroll = 0x91,
                   VkLShift = 0xA0, VkRMenu = 0xA5;

struct Key {
  uint8_t Char;
  uint8_t Scan;  // used when Char is 0
};

constexpr Key Ordinary(uint8_t ch) {
  return {ch, 0};
}
constexpr Key Extended(uint8_t scan) {
  return {0, scan};
}
constexpr Key Unknown() {
  return {0, UnknownKeyScan};
}

bool ModifierOnly(uint16_t vk) {
  return vk == VkShift || vk == VkControl || vk == VkMenu || vk == VkCapital || vk == VkPause || vk == VkLWin ||
         vk == VkRWin || vk == VkApps || vk == VkNumLock || vk == VkScroll || (vk >= VkLShift && vk <= VkRMenu);
}

// The cursor keys and what Ctrl and Alt with them give on the PC.
struct CursorKey {
  uint16_t Vk;
  uint8_t Plain, Ctrl, Alt;
};
constexpr CursorKey CursorKeys[] = {
    {VkHome, 71, 119, 151}, {VkUp, 72, 141, 152},    {VkPrior, 73, 132, 153},  {VkLeft, 75, 115, 155},
    {VkClear, 76, 143, 0},  {VkRight, 77, 116, 157}, {VkEnd, 79, 117, 159},    {VkDown, 80, 145, 160},
    {VkNext, 81, 118, 161}, {VkInsert, 82, 146, 162}, {VkDelete, 83, 147, 163},
};

// The PC scan code of a letter or digit key, the one Alt with it gives.
uint8_t AltScanOfVk(uint16_t vk) {
  constexpr uint8_t Letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (vk >= 'A' && vk <= 'Z') return Letters[vk - 'A'];
  if (vk >= '1' && vk <= '9') return static_cast<uint8_t>(120 + vk - '1');
  if (vk == '0') return 129;
  return 0;
}

Key CharacterKey(char16_t ch) {
  if (ch < 0x80) return Ordinary(static_cast<uint8_t>(ch));
  for (int byte = 128; byte < 256; ++byte) {
    if (Cp437Glyph(static_cast<uint8_t>(byte)) == static_cast<char32_t>(ch)) return Ordinary(static_cast<uint8_t>(byte));
  }
  return Unknown();
}

// The key an event stands for; false for none.
bool KeyOf(const ConsoleKeyEvent& e, Key& key) {
  // A character typed as Alt with the keypad's digits arrives as Alt let go.
  if (!e.Down) {
    if (e.VirtualKey != VkMenu || e.Char == 0) return false;
    key = CharacterKey(e.Char);
    return true;
  }
  if (ModifierOnly(e.VirtualKey)) return false;
  const bool alt = (e.Controls & (LeftAltPressed | RightAltPressed)) != 0;
  const bool ctrl = (e.Controls & (LeftCtrlPressed | RightCtrlPressed)) != 0;
  const bool shift = (e.Controls & ShiftPressed) != 0;
  // AltGr is Ctrl with the right Alt: what it types is a character.
  if (alt && ctrl && e.Char >= 0x20) {
    key = CharacterKey(e.Char);
    return true;
  }
  if (e.VirtualKey >= VkF1 && e.VirtualKey <= VkF12) {
    const int n = e.VirtualKey - VkF1;
    const int firstTen = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    const int elevenTwelve = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;
    key = Extended(static_cast<uint8_t>(n < 10 ? firstTen + n : elevenTwelve + n - 10));
    return true;
  }
  // Keypad keys that type digits (Num Lock on) are characters.
  if (e.Char == 0) {
    for (const CursorKey& cursor : CursorKeys) {
      if (cursor.Vk != e.VirtualKey) continue;
      const uint8_t scan = alt ? cursor.Alt : ctrl ? cursor.Ctrl : cursor.Plain;
      key = scan != 0 ? Extended(scan) : Unknown();
      return true;
    }
  }
  if (alt) {
    uint8_t scan = AltScanOfVk(e.VirtualKey);
    if (scan == 0) scan = static_cast<uint8_t>(e.ScanCode);
    key = scan != 0 ? Extended(scan) : Unknown();
    return true;
  }
  if (e.VirtualKey == VkTab && shift) {
    key = Extended(15);
    return true;
  }
  if (e.Char != 0) {
    key = CharacterKey(e.Char);
    return true;
  }
  // Ctrl-@ (Ctrl-2) types no character on the console; the PC gives scan code 3.
  if (ctrl && e.VirtualKey == '2') {
    key = Extended(3);
    return true;
  }
  key = Unknown();
  return true;
}

}  // namespace

void DecodeKeyEvent(const ConsoleKeyEvent& event, std::vector<uint8_t>& out) {
  Key key{};
  if (!KeyOf(event, key)) return;
  const int times = event.Repeat == 0 ? 1 : event.Repeat;
  for (int i = 0; i < times; ++i) {
    out.push_back(key.Char);
    if (key.Char == 0) out.push_back(key.Scan);
  }
}

}  // namespace quor
