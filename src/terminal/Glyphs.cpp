// The CP437 glyph table and its stand-ins for a terminal without UTF-8.
#include "terminal/Glyphs.h"

namespace quor {

namespace {

// Indexed by the CP437 byte.
constexpr char32_t Glyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The character reaches the output unchanged through Cp437Ascii, so it must be printable ASCII.
constexpr FallbackGlyph GP(char c) { return {FallbackKind::Plain, c}; }
// The character is a line set letter, not text, and only the kind tells the two apart: byte 71 is
// GP('q'), the letter q, while byte C4 is GL('q'), a horizontal line.
constexpr FallbackGlyph GL(char c) { return {FallbackKind::LineSet, c}; }
// Used for the full block and the four half blocks, DB to DF, which therefore look alike in the
// fallback.
constexpr FallbackGlyph GR(char c) { return {FallbackKind::ReverseSpace, c}; }

// Double lines fall back to single ones, accented letters to their base
// letter, blocks to a reverse space, the rest to an ASCII look-alike.
constexpr FallbackGlyph Fallbacks[256] = {
    GP(' '), GP('o'), GP('o'), GP('*'),  // 00
    GL('`'), GP('*'), GP('*'), GL('~'),  // 04
    GP('#'), GP('o'), GP('#'), GP('o'),  // 08
    GP('+'), GP('!'), GP('!'), GP('*'),  // 0C
    GL('+'), GL(','), GP('|'), GP('!'),  // 10
    GP('P'), GP('S'), GP('_'), GP('|'),  // 14
    GL('-'), GL('.'), GL('+'), GL(','),  // 18
    GP('L'), GP('-'), GP('^'), GP('v'),  // 1C
    GP(' '), GP('!'), GP('"'), GP('#'),  // 20
    GP('$'), GP('%'), GP('&'), GP('\''),  // 24
    GP('('), GP(')'), GP('*'), GP('+'),  // 28
    GP(','), GP('-'), GP('.'), GP('/'),  // 2C
    GP('0'), GP('1'), GP('2'), GP('3'),  // 30
    GP('4'), GP('5'), GP('6'), GP('7'),  // 34
    GP('8'), GP('9'), GP(':'), GP(';'),  // 38
    GP('<'), GP('='), GP('>'), GP('?'),  // 3C
    GP('@'), GP('A'), GP('B'), GP('C'),  // 40
    GP('D'), GP('E'), GP('F'), GP('G'),  // 44
    GP('H'), GP('I'), GP('J'), GP('K'),  // 48
    GP('L'), GP('M'), GP('N'), GP('O'),  // 4C
    GP('P'), GP('Q'), GP('R'), GP('S'),  // 50
    GP('T'), GP('U'), GP('V'), GP('W'),  // 54
    GP('X'), GP('Y'), GP('Z'), GP('['),  // 58
    GP('\\'), GP(']'), GP('^'), GP('_'),  // 5C
    GP('`'), GP('a'), GP('b'), GP('c'),  // 60
    GP('d'), GP('e'), GP('f'), GP('g'),  // 64
    GP('h'), GP('i'), GP('j'), GP('k'),  // 68
    GP('l'), GP('m'), GP('n'), GP('o'),  // 6C
    GP('p'), GP('q'), GP('r'), GP('s'),  // 70
    GP('t'), GP('u'), GP('v'), GP('w'),  // 74
    GP('x'), GP('y'), GP('z'), GP('{'),  // 78
    GP('|'), GP('}'), GP('~'), GP('^'),  // 7C
    GP('C'), GP('u'), GP('e'), GP('a'),  // 80
    GP('a'), GP('a'), GP('a'), GP('c'),  // 84
    GP('e'), GP('e'), GP('e'), GP('i'),  // 88
    GP('i'), GP('i'), GP('A'), GP('A'),  // 8C
    GP('E'), GP('a'), GP('A'), GP('o'),  // 90
    GP('o'), GP('o'), GP('u'), GP('u'),  // 94
    GP('y'), GP('O'), GP('U'), GP('c'),  // 98
    GL('}'), GP('Y'), GP('P'), GP('f'),  // 9C
    GP('a'), GP('i'), GP('o'), GP('u'),  // A0
    GP('n'), GP('N'), GP('a'), GP('o'),  // A4
    GP('?'), GP('-'), GP('-'), GP('/'),  // A8
    GP('/'), GP('!'), GP('<'), GP('>'),  // AC
    GL('a'), GL('a'), GL('a'), GL('x'),  // B0
    GL('u'), GL('u'), GL('u'), GL('k'),  // B4
    GL('k'), GL('u'), GL('x'), GL('k'),  // B8
    GL('j'), GL('j'), GL('j'), GL('k'),  // BC
    GL('m'), GL('v'), GL('w'), GL('t'),  // C0
    GL('q'), GL('n'), GL('t'), GL('t'),  // C4
    GL('m'), GL('l'), GL('v'), GL('w'),  // C8
    GL('t'), GL('q'), GL('n'), GL('v'),  // CC
    GL('v'), GL('w'), GL('w'), GL('m'),  // D0
    GL('m'), GL('l'), GL('l'), GL('n'),  // D4
    GL('n'), GL('j'), GL('l'), GR(' '),  // D8
    GR(' '), GR(' '), GR(' '), GR(' '),  // DC
    GP('a'), GP('B'), GP('G'), GL('{'),  // E0
    GP('E'), GP('s'), GP('u'), GP('t'),  // E4
    GP('O'), GP('O'), GP('O'), GP('d'),  // E8
    GP('8'), GP('o'), GP('e'), GP('n'),  // EC
    GP('='), GL('g'), GL('z'), GL('y'),  // F0
    GP('('), GP(')'), GP('/'), GP('~'),  // F4
    GL('f'), GL('~'), GP('.'), GP('v'),  // F8
    GP('n'), GP('2'), GL('0'), GP(' '),  // FC
};

// The line set's letters in ASCII, as ncurses has them for a terminal that
// has no line set.
char LineSetAscii(char letter) {
  // Takes the line set's letter, not the CP437 byte: the double horizontal line CD is first looked
  // up as GL('q') and only then becomes '-' here.
  switch (letter) {
    case 'q': case 'o': case 'p': case 'r': case 's': return '-';
    case 'x': return '|';
    // The three shades B0 to B2 share the letter 'a', so their difference in density is lost.
    case 'a': return ':';
    case 'f': return '\'';
    // The small square FE ('0') and the plus-minus sign F1 ('g') both end up as '#', the same
    // character that Cp437Ascii gives a block.
    case 'g': case 'h': case 'i': case '0': return '#';
    // The bullets 07 and F9 come here as '~'; the tilde itself, byte 7E, is a plain entry and
    // stays a tilde.
    case '~': return 'o';
    // A left arrow (',') and less-or-equal ('y') become the same character, as do their
    // counterparts on the next line.
    case ',': case 'y': return '<';
    case '+': case 'z': return '>';
    case '.': return 'v';
    case '-': return '^';
    case '{': return '*';
    case '|': return '!';
    // The pound sign, byte 9C. A real closing brace, byte 7D, is a plain entry and does not pass
    // through this switch.
    case '}': return 'f';
    // The double corner C9, for one, is GL('l') and becomes '+'. A letter added to the table
    // without a case above also lands here, with no error.
    default: return '+';  // corners, tees, the crossing, the diamond
  }
}

}  // namespace

char Cp437Ascii(uint8_t byte) {
  // A uint8_t cannot exceed 255 and the table has 256 entries, so no bounds check is needed; the
  // other lookups below rely on the same.
  const FallbackGlyph glyph = Fallbacks[byte];
  switch (glyph.Kind) {
    case FallbackKind::Plain: return glyph.Ch;
    case FallbackKind::LineSet: return LineSetAscii(glyph.Ch);
    // A block's own character is a space, which would vanish without reverse video, so it is not
    // returned; the '#' after the switch stands for it.
    case FallbackKind::ReverseSpace: break;
  }
  return '#';
}

bool IsBlankGlyph(uint8_t byte) {
  // These are the bytes whose entries in the glyph table are a space or the no-break space, so
  // this test and the table must change together.
  return byte == 0 || byte == ' ' || byte == 255;
}

char32_t Cp437Glyph(uint8_t byte) {
  // Low bytes come out as pictures: 0A gives 25D9, where passing the byte through would send a
  // line feed and move the cursor.
  return Glyphs[byte];
}

FallbackGlyph Cp437Fallback(uint8_t byte) {
  // The caller must look at Kind before using Ch, since a line set letter printed as text would
  // show as that letter. The mapping cannot be reversed: C4 and CD, the single and double
  // horizontal lines, both give GL('q').
  return Fallbacks[byte];
}

}  // namespace quor
