// The mapping of PC text attributes onto curses colours and attributes.
#include "terminal/CellStyle.h"

#include "terminal/Glyphs.h"

namespace quor {

namespace {

// PC colour bits are blue-green-red; curses numbers red-green-blue.
constexpr uint8_t PcToCurses[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int PairsFor16 = 129;  // 128 pairs of our own plus the fixed pair 0
constexpr int PairsFor8 = 64;

}  // namespace

ColourMode ColourModeFor(bool monochrome, int colours, int pairs) {
  if (monochrome) return ColourMode::Monochrome;
  if (colours >= 16 && pairs >= PairsFor16) return ColourMode::Colours16;
  if (colours >= 8 && pairs >= PairsFor8) return ColourMode::Colours8;
  return ColourMode::Monochrome;
}

uint8_t CursesColour(uint8_t pcColour) {
  return static_cast<uint8_t>((pcColour & 8) | PcToCurses[pcColour & 7]);
}

CellStyle AttributeStyle(uint8_t attr, ColourMode mode, uint8_t ch) {
  const uint8_t fg = attr & 0x0F;
  const uint8_t bg = (attr >> 4) & 0x07;
  CellStyle style{
      .Fg = -1, .Bg = -1, .Bold = false, .Blink = (attr & 0x80) != 0, .Underline = false, .Reverse = false};
  switch (mode) {
    case ColourMode::Colours16:
      style.Fg = CursesColour(fg);
      style.Bg = CursesColour(bg);
      break;
    case ColourMode::Colours8:
      style.Fg = CursesColour(fg & 7);
      style.Bg = CursesColour(bg);
      style.Bold = (fg & 8) != 0;
      break;
    case ColourMode::Monochrome:
      // The monochrome adapter's intensity and underline for foreground 1,
      // but an underlined blank rules the text area like a ledger; any
      // background but black (the menu box, the bar) stands out in reverse.
      style.Bold = (fg & 8) != 0;
      style.Underline = (fg & 7) == 1 && !IsBlankGlyph(ch);
      style.Reverse = bg != 0;
      break;
  }
  return style;
}

int StylePair(int fg, int bg, ColourMode mode) {
  switch (mode) {
    case ColourMode::Colours16:
      return 1 + bg * 16 + fg;
    case ColourMode::Colours8: {
      int pair = bg * 8 + fg;
      if (pair == 7) return 0;  // white on black is the fixed pair
      if (pair == 0) return 7;
      return pair;
    }
    case ColourMode::Monochrome:
      break;
  }
  return 0;
}

}  // namespace quor
