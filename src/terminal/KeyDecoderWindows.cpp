// The Windows console's key events decoded: Alt with a letter or digit as
// the PC's Alt scan codes (either Alt; AltGr's characters stay characters),
// function and cursor keys with their modifiers as the PC's scan codes, any
// other character through the code page 437 table.
#include "terminal/KeyDecoderWindows.h"

#include "terminal/PcKeys.h"

namespace quor {

namespace {

// The VK_ codes this decoder tells apart.
constexpr uint16_t VkTab = 0x09, VkClear = 0x0C, VkShift = 0x10, VkControl = 0x11, VkMenu = 0x12, VkPause = 0x13,
                   VkCapital = 0x14, VkPrior = 0x21, VkNext = 0x22, VkEnd = 0x23, VkHome = 0x24, VkLeft = 0x25,
                   VkUp = 0x26, VkRight = 0x27, VkDown = 0x28, VkInsert = 0x2D, VkDelete = 0x2E, VkLWin = 0x5B,
                   VkRWin = 0x5C, VkApps = 0x5D, VkF1 = 0x70, VkF12 = 0x7B, VkNumLock = 0x90, VkScroll = 0x91,
                   VkLShift = 0xA0, VkRMenu = 0xA5;

bool ModifierOnly(uint16_t vk) {
  return vk == VkShift || vk == VkControl || vk == VkMenu || vk == VkCapital || vk == VkPause || vk == VkLWin ||
         vk == VkRWin || vk == VkApps || vk == VkNumLock || vk == VkScroll || (vk >= VkLShift && vk <= VkRMenu);
}

// The cursor keys by their VK_ codes.
struct CursorVk {
  uint16_t Vk;
  CursorKey Key;
};
constexpr CursorVk CursorKeys[] = {
    {VkHome, CursorKey::Home},   {VkUp, CursorKey::Up},       {VkPrior, CursorKey::PgUp},  {VkLeft, CursorKey::Left},
    {VkClear, CursorKey::Centre}, {VkRight, CursorKey::Right}, {VkEnd, CursorKey::End},     {VkDown, CursorKey::Down},
    {VkNext, CursorKey::PgDn},   {VkInsert, CursorKey::Ins},  {VkDelete, CursorKey::Del},
};

// The key an event stands for; false for none.
bool KeyOf(const ConsoleKeyEvent& e, ConsoleKey& key) {
  // A character typed as Alt with the keypad's digits arrives as Alt let go.
  if (!e.Down) {
    if (e.VirtualKey != VkMenu || e.Char == 0) return false;
    key = Cp437Key(e.Char);
    return true;
  }
  if (ModifierOnly(e.VirtualKey)) return false;
  const bool alt = (e.Controls & (LeftAltPressed | RightAltPressed)) != 0;
  const bool ctrl = (e.Controls & (LeftCtrlPressed | RightCtrlPressed)) != 0;
  const bool shift = (e.Controls & ShiftPressed) != 0;
  // AltGr is Ctrl with the right Alt: what it types is a character.
  if (alt && ctrl && e.Char >= 0x20) {
    key = Cp437Key(e.Char);
    return true;
  }
  if (e.VirtualKey >= VkF1 && e.VirtualKey <= VkF12) {
    key = Extended(FunctionKeyScan(e.VirtualKey - VkF1 + 1, shift, ctrl, alt));
    return true;
  }
  // Keypad keys that type digits (Num Lock on) are characters.
  if (e.Char == 0) {
    for (const CursorVk& cursor : CursorKeys) {
      if (cursor.Vk != e.VirtualKey) continue;
      const CursorScans scans = CursorKeyScans(cursor.Key);
      const uint8_t scan = alt ? scans.Alt : ctrl ? scans.Ctrl : scans.Plain;
      key = scan != 0 ? Extended(scan) : Unknown();
      return true;
    }
  }
  if (alt) {
    // The VK_ codes of letters and digits are their capitals' codes (those of
    // small letters are the keypad's).
    const uint16_t vk = e.VirtualKey;
    uint8_t scan = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') ? AltScan(vk) : 0;
    if (scan == 0) scan = static_cast<uint8_t>(e.ScanCode);
    key = scan != 0 ? Extended(scan) : Unknown();
    return true;
  }
  if (e.VirtualKey == VkTab && shift) {
    key = Extended(15);
    return true;
  }
  if (e.Char != 0) {
    key = Cp437Key(e.Char);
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
  ConsoleKey key{};
  if (!KeyOf(event, key)) return;
  const int times = event.Repeat == 0 ? 1 : event.Repeat;
  for (int i = 0; i < times; ++i) AppendKey(key, out);
}

}  // namespace quor
