// The CP437 glyph table, its non-UTF-8 stand-ins and the attribute mapping.
#include "terminal/Glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

namespace quor::test {
namespace {

std::string Hex(int v) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", v);
  return buffer;
}

TEST(Glyphs, Cp437BytesShowTheirGlyphs) {
  // 128..255 as Python's cp437 codec decodes them; below that the PC's
  // control-code glyphs.
  struct Row {
    int byte;
    char32_t glyph;
  };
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

TEST(Glyphs, EveryGlyphIsOnePrintableColumnAndDistinct) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    char32_t glyph = Cp437Glyph(static_cast<uint8_t>(byte));
    EXPECT_GE(glyph, 0x20u);
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << "a control character";
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1);
    if (byte != 0) {
      EXPECT_TRUE(seen.insert(glyph).second) << "shown like another byte";
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(Glyphs, FallbacksUseTheLineSetAndAscii) {
  struct Row {
    int byte;
    FallbackKind kind;
    char ch;
  };
  const auto P = FallbackKind::Plain, L = FallbackKind::LineSet, R = FallbackKind::ReverseSpace;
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
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    char ch = Cp437Fallback(static_cast<uint8_t>(byte)).Ch;
    EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "not printable ASCII";
  }
}

TEST(Glyphs, PcColoursInCursesOrder) {
  // PC bits blue-green-red; curses red-green-blue.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE("PC colour " + std::to_string(pc));
    EXPECT_EQ(CursesColour(static_cast<uint8_t>(pc)), expected[pc]);
  }
}

TEST(Glyphs, AttributesByColourMode) {
  struct Row {
    ColourMode mode;
    int attr;
    CellStyle style;
    uint8_t ch = 'x';
  };
  const auto C16 = ColourMode::Colours16, C8 = ColourMode::Colours8, M = ColourMode::Monochrome;
  const Row rows[] = {
      {C16, 0x04, {1, 0, false, false, false, false}},
      {C16, 0x19, {12, 4, false, false, false, false}},
      {C16, 0x8B, {14, 0, false, true, false, false}},
      {C16, 0x07, {7, 0, false, false, false, false}},
      {C16, 0x70, {0, 7, false, false, false, false}},
      {C16, 0x1B, {14, 4, false, false, false, false}},
      {C8, 0x04, {1, 0, false, false, false, false}},
      {C8, 0x19, {4, 4, true, false, false, false}},
      {C8, 0x8B, {6, 0, true, true, false, false}},
      {C8, 0x08, {0, 0, true, false, false, false}},
      {C8, 0x0F, {7, 0, true, false, false, false}},
      {M, 0x07, {-1, -1, false, false, false, false}},
      {M, 0x04, {-1, -1, false, false, false, false}},
      {M, 0x0F, {-1, -1, true, false, false, false}},
      {M, 0x01, {-1, -1, false, false, true, false}},
      {M, 0x09, {-1, -1, true, false, true, false}},
      {M, 0x70, {-1, -1, false, false, false, true}},
      {M, 0x87, {-1, -1, false, true, false, false}},
      // Any background but black is reversed: the menu box, the bar.
      {M, 0x19, {-1, -1, true, false, true, true}},
      {M, 0x1F, {-1, -1, true, false, false, true}},
      {M, 0x10, {-1, -1, false, false, false, true}, ' '},
      // Blanks are never underlined, in whatever attribute.
      {M, 0x09, {-1, -1, true, false, false, false}, ' '},
      {M, 0x01, {-1, -1, false, false, false, false}, 0},
      {M, 0x01, {-1, -1, false, false, false, false}, 255},
      {M, 0x11, {-1, -1, false, false, false, true}, ' '},
      {M, 0x11, {-1, -1, false, false, true, true}, '-'},
      {C16, 0x09, {12, 0, false, false, false, false}, ' '},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(r.mode)) + " attribute " + Hex(r.attr) +
                 " character " + std::to_string(r.ch));
    CellStyle s = AttributeStyle(static_cast<uint8_t>(r.attr), r.mode, r.ch);
    EXPECT_EQ(s.Fg, r.style.Fg);
    EXPECT_EQ(s.Bg, r.style.Bg);
    EXPECT_EQ(s.Bold, r.style.Bold);
    EXPECT_EQ(s.Blink, r.style.Blink);
    EXPECT_EQ(s.Underline, r.style.Underline);
    EXPECT_EQ(s.Reverse, r.style.Reverse);
  }
}

TEST(Glyphs, EveryColourCombinationHasItsOwnPair) {
  struct Row {
    ColourMode mode;
    int foregrounds, maxPair;
  };
  const Row rows[] = {{ColourMode::Colours16, 16, 128}, {ColourMode::Colours8, 8, 63}};
  for (const auto& r : rows) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(r.mode)));
    std::set<int> pairs;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < r.foregrounds; ++fg) {
        int pair = StylePair(fg, bg, r.mode);
        EXPECT_GE(pair, 0);
        EXPECT_LE(pair, r.maxPair);
        EXPECT_TRUE(pairs.insert(pair).second) << fg << " on " << bg;
      }
    }
  }
  // Pair 0 is fixed (white on black) on an 8-colour terminal and is never
  // redefined; with 16 colours it is not used at all.
  EXPECT_EQ(StylePair(7, 0, ColourMode::Colours8), 0);
  EXPECT_NE(StylePair(0, 0, ColourMode::Colours8), 0);
  EXPECT_NE(StylePair(0, 0, ColourMode::Colours16), 0);
  EXPECT_NE(StylePair(7, 0, ColourMode::Colours16), 0);
  EXPECT_EQ(StylePair(-1, -1, ColourMode::Monochrome), 0);
}

TEST(Glyphs, ColourModeFromTheTerminal) {
  struct Row {
    const char* name;
    bool monochrome;
    int colours, pairs;
    ColourMode mode;
  };
  const Row rows[] = {
      {"xterm-256color", false, 256, 65536, ColourMode::Colours16},
      {"16 colours, 129 pairs", false, 16, 129, ColourMode::Colours16},
      {"16 colours, too few pairs", false, 16, 64, ColourMode::Colours8},
      {"xterm", false, 8, 64, ColourMode::Colours8},
      {"NO_COLOR on a colour terminal", true, 256, 65536, ColourMode::Monochrome},
      {"vt100", false, 0, 0, ColourMode::Monochrome},
      {"8 colours, too few pairs", false, 8, 16, ColourMode::Monochrome},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ColourModeFor(r.monochrome, r.colours, r.pairs), r.mode);
  }
}

}  // namespace
}  // namespace quor::test
