// The Windows console's key events as one table of events and the console
// bytes that must come out.
#include "terminal/KeyDecoderWindows.h"

#include <gtest/gtest.h>

#include <vector>

namespace quor {
namespace {

// VK_ codes and the PC scan codes the console reports with them.
constexpr uint16_t VkBack = 0x08, VkTab = 0x09, VkReturn = 0x0D, VkShift = 0x10, VkControl = 0x11, VkMenu = 0x12,
                   VkEscape = 0x1B, VkHome = 0x24, VkLeft = 0x25, VkUp = 0x26, VkDelete = 0x2E, VkF1 = 0x70,
                   VkF10 = 0x79, VkF11 = 0x7A, VkF12 = 0x7B, VkNumpad7 = 0x67;
// Marks the grey keys beside the keypad. It must not change the result: Up with it gives 72 and
// Home without it gives 71, each behind a 0.
constexpr uint32_t Enhanced = 0x0100;

struct EventCase {
  const char* name;
  ConsoleKeyEvent event;
  std::vector<uint8_t> want;
};

// Makes a key press with a repeat count of 1. The rows for a release or a held key fill in the
// event themselves, because those two fields are fixed here.
ConsoleKeyEvent Down(uint16_t vk, uint16_t scan, char16_t ch, uint32_t controls = 0) {
  return {true, 1, vk, scan, ch, controls};
}

TEST(DecodeKeyEvent, GivesTheConsoleBytesOfEachKey) {
  // Alt turns a key into 0 and its code even if the event carries a letter, and without a scan
  // code the virtual key must do: 'J' still gives 36. Right Alt with left Ctrl is how Windows
  // reports AltGr, so there the typed character '@', 64, wins. F11 and F12 don't keep their scan
  // codes: 87 becomes 133 and 88 becomes 134. A release gives nothing, except that of Alt when it
  // carries a character.
  const std::vector<EventCase> cases = {
      {"v", Down('V', 47, u'v'), {118}},
      {"Q with Shift", Down('Q', 16, u'Q', ShiftPressed), {81}},
      {"Enter", Down(VkReturn, 28, u'\r'), {13}},
      {"Esc at once", Down(VkEscape, 1, 27), {27}},
      {"Backspace", Down(VkBack, 14, 8), {8}},
      {"Ctrl-C read as a key", Down('C', 46, 3, LeftCtrlPressed), {3}},
      {"Ctrl-@ types no character", Down('2', 3, 0, LeftCtrlPressed | ShiftPressed), {0, 3}},

      // Alt with either Alt key.
      {"Alt-J, left Alt", Down('J', 36, 0, LeftAltPressed), {0, 36}},
      {"Alt-J, right Alt", Down('J', 36, 0, RightAltPressed), {0, 36}},
      {"Alt-J whose event carries the letter", Down('J', 36, u'j', LeftAltPressed), {0, 36}},
      {"Alt-J without a scan code", Down('J', 0, 0, LeftAltPressed), {0, 36}},
      {"Alt-1", Down('1', 2, 0, LeftAltPressed), {0, 120}},
      {"AltGr types a character", Down('Q', 16, u'@', RightAltPressed | LeftCtrlPressed), {64}},

      // Function and cursor keys, with their modifiers, as the PC gives them.
      {"F1", Down(VkF1, 59, 0), {0, 59}},
      {"F10", Down(VkF10, 68, 0), {0, 68}},
      {"F11", Down(VkF11, 87, 0), {0, 133}},
      {"F12", Down(VkF12, 88, 0), {0, 134}},
      {"Shift-F1", Down(VkF1, 59, 0, ShiftPressed), {0, 84}},
      {"Ctrl-F1", Down(VkF1, 59, 0, LeftCtrlPressed), {0, 94}},
      {"Alt-F1", Down(VkF1, 59, 0, LeftAltPressed), {0, 104}},
      {"Alt-F12", Down(VkF12, 88, 0, RightAltPressed), {0, 140}},
      {"Up, grey key", Down(VkUp, 72, 0, Enhanced), {0, 72}},
      {"Home on the keypad", Down(VkHome, 71, 0), {0, 71}},
      {"Del", Down(VkDelete, 83, 0, Enhanced), {0, 83}},
      {"Ctrl-Left", Down(VkLeft, 75, 0, LeftCtrlPressed | Enhanced), {0, 115}},
      {"Alt-Up", Down(VkUp, 72, 0, LeftAltPressed | Enhanced), {0, 152}},
      {"keypad 7 with Num Lock types a digit", Down(VkNumpad7, 71, u'7'), {55}},
      {"Shift-Tab", Down(VkTab, 15, 9, ShiftPressed), {0, 15}},

      // Characters outside ASCII through code page 437.
      {"e acute", Down(0xDE, 40, u'é'), {130}},
      {"a line-drawing glyph", Down(0, 0, u'─'), {196}},
      {"a character code page 437 lacks", Down(0, 0, u'€'), {0, 255}},
      {"half of a surrogate pair", Down(0, 0, char16_t{0xD83D}), {0, 255}},

      // What gives no key at all.
      {"a key let go", {false, 1, 'V', 47, u'v', 0}, {}},
      {"Shift alone", Down(VkShift, 42, 0, ShiftPressed), {}},
      {"Ctrl alone", Down(VkControl, 29, 0, LeftCtrlPressed), {}},
      {"Alt alone", Down(VkMenu, 56, 0, LeftAltPressed), {}},

      {"Alt let go after keypad digits types their character", {false, 1, VkMenu, 56, u'é', 0}, {130}},
      {"a key held: the console's repeat count", {true, 3, 'V', 47, u'v', 0}, {118, 118, 118}},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each event, so a row that wants nothing fails on even one byte.
    std::vector<uint8_t> out;
    // The repeat count is part of the event, so a single call must write the byte three times for
    // a count of 3.
    DecodeKeyEvent(c.event, out);
    EXPECT_EQ(out, c.want);
  }
}

}  // namespace
}  // namespace quor
