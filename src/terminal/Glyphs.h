// The glyph table: the glyph of each CP437 byte on a terminal, and its
// stand-in where the locale is not UTF-8. Pure; the front end wires it to
// curses, and every text from the board to the Linux side goes through it.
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
// The stand-in as one printable ASCII character, for text with no
// alternate character set and no reverse video (a line of a script's
// output): the line set's letters as ncurses draws them without one, a
// block as '#'.
char Cp437Ascii(uint8_t byte);

}  // namespace quor
