// What a cell looks like on a terminal: the glyph of each CP437 byte (and
// its stand-in where the locale is not UTF-8) and the terminal rendering of
// each PC text attribute. Pure functions; the front end wires them to curses.
#pragma once
#include <cstdint>

namespace quor {

// The Unicode glyph of a CP437 byte: 0 is a space, 1..31 and 127 the PC's
// control-code glyphs, 255 a no-break space. Never a control character.
char32_t Cp437Glyph(uint8_t byte);
// 0, the space and the no-break space: a cell that shows no glyph.
bool IsBlankGlyph(uint8_t byte);

// A stand-in built from what every terminal has.
enum class FallbackKind : uint8_t {
  Plain,         // Ch itself, printable ASCII
  LineSet,       // Ch is the alternate character set's letter ('q' is a horizontal line)
  ReverseSpace,  // a block: a space in reverse video
};
struct FallbackGlyph {
  FallbackKind Kind;
  char Ch;
};
FallbackGlyph Cp437Fallback(uint8_t byte);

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

}  // namespace quor
