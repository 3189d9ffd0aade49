// The attribute table: each PC text attribute as a terminal renders it in
// the colours it has (16, 8 with bold for bright, or monochrome). Pure.
#pragma once
#include <cstdint>

namespace quor {

// How much colour the terminal can show.
enum class ColourMode : uint8_t {
  Colours16,   // 16 foregrounds on 8 backgrounds, one pair each
  Colours8,    // 8 colours: a bright foreground is bold
  Monochrome,  // the monochrome adapter's rendering
};
ColourMode ColourModeFor(bool monochrome, int colours, int pairs);

// PC colour (bits blue-green-red, bit 3 bright) to curses' number (red-green-blue).
uint8_t CursesColour(uint8_t pcColour);

struct CellStyle {
  int Fg, Bg;  // curses colour numbers; -1 in monochrome
  bool Bold, Blink, Underline, Reverse;
};
// The rendering of a cell's attribute; the character matters in monochrome,
// where a blank is never underlined.
CellStyle AttributeStyle(uint8_t attr, ColourMode mode, uint8_t ch);

// The colour pair of a curses foreground and background; 0 in monochrome.
// With 8 colours pair 0 is fixed as white on black, so black on black takes
// the pair that white on black would have had.
int StylePair(int fg, int bg, ColourMode mode);
// The highest pair StylePair gives.
constexpr int MostColourPairs = 128;

}  // namespace quor
