// The CP437 glyph table and its non-UTF-8 stand-ins.
#include "terminal/Glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

namespace quor::test {
namespace {

TEST(Glyphs, Cp437BytesShowTheirGlyphs) {
  // 128..255 as Python's cp437 codec decodes them; below that the PC's
  // control-code glyphs.
  struct Row {
    int byte;
    char32_t glyph;
  };
  // Bytes 0 and 32 both show as a space, while 255 keeps its own code, the no-break space.
  const Row rows[] = {
      {0, 0x0020},   {1, 0x263A},   {2, 0x263B},   {3, 0x2665},   {24, 0x2191},  {25, 0x2193},
      {26, 0x2192},  {27, 0x2190},  {32, 0x0020},  {65, 0x0041},  {126, 0x007E}, {127, 0x2302},
      {128, 0x00C7}, {130, 0x00E9}, {155, 0x00A2}, {158, 0x20A7}, {159, 0x0192}, {169, 0x2310},
      {176, 0x2591}, {177, 0x2592}, {178, 0x2593}, {179, 0x2502}, {186, 0x2551}, {191, 0x2510},
      {192, 0x2514}, {196, 0x2500}, {197, 0x253C}, {205, 0x2550}, {217, 0x2518}, {218, 0x250C},
      {219, 0x2588}, {223, 0x2580}, {224, 0x03B1}, {225, 0x00DF}, {227, 0x03C0}, {236, 0x221E},
      {240, 0x2261}, {249, 0x2219}, {250, 0x00B7}, {253, 0x00B2}, {254, 0x25A0}, {255, 0x00A0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("byte " + std::to_string(r.byte));
    EXPECT_EQ(Cp437Glyph(static_cast<uint8_t>(r.byte)), r.glyph);
  }
}

TEST(Glyphs, FallbacksUseTheLineSetAndAscii) {
  struct Row {
    int byte;
    FallbackKind kind;
    char ch;
  };
  const auto P = FallbackKind::Plain, L = FallbackKind::LineSet, R = FallbackKind::ReverseSpace;
  // For LineSet, the character is the letter that selects a shape in the terminal's line-drawing
  // set, not the text to show: 'q' draws a horizontal line. That set has single lines only, so 196
  // and 205 share 'q', and 179 and 186 share 'x'. Accented letters lose their accent, and full and
  // half blocks alike become a reversed space.
  const Row rows[] = {
      {0, P, ' '},   {65, P, 'A'},  {130, P, 'e'}, {142, P, 'A'}, {255, P, ' '},
      {179, L, 'x'}, {186, L, 'x'}, {196, L, 'q'}, {205, L, 'q'}, {218, L, 'l'}, {201, L, 'l'},
      {191, L, 'k'}, {187, L, 'k'}, {192, L, 'm'}, {200, L, 'm'}, {217, L, 'j'}, {188, L, 'j'},
      {195, L, 't'}, {180, L, 'u'}, {193, L, 'v'}, {194, L, 'w'}, {197, L, 'n'}, {206, L, 'n'},
      {176, L, 'a'}, {177, L, 'a'}, {178, L, 'a'}, {249, L, '~'}, {248, L, 'f'}, {241, L, 'g'},
      {242, L, 'z'}, {243, L, 'y'}, {227, L, '{'}, {156, L, '}'}, {25, L, '.'},  {27, L, ','},
      {219, R, ' '}, {220, R, ' '}, {221, R, ' '}, {222, R, ' '}, {223, R, ' '},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("byte " + std::to_string(r.byte));
    FallbackGlyph glyph = Cp437Fallback(static_cast<uint8_t>(r.byte));
    EXPECT_EQ(glyph.Kind, r.kind);
    EXPECT_EQ(glyph.Ch, r.ch);
  }
  // Covers the bytes that the table leaves out. The rule holds for each kind, as line-set letters
  // and the reversed space are printable ASCII too.
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    char ch = Cp437Fallback(static_cast<uint8_t>(byte)).Ch;
    EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "not printable ASCII";
  }
}

}  // namespace
}  // namespace quor::test
