// The attribute table: PC attributes as each colour mode renders them, and their pairs.
#include "terminal/CellStyle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace quor::test {
namespace {

// Checks how a PC attribute byte becomes curses colours, a cell style and a colour pair, and how
// the colour mode is chosen from what a terminal offers. The tests walk tables or whole ranges of
// input, with a trace naming the case, so one wrong entry does not hide the others. They build on
// each other in meaning: the colour order of the first test appears in the styles of the second,
// and the pair counts of the third explain the limits in the last.
std::string Hex(int v) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", v);
  return buffer;
}

TEST(CellStyle, PcColoursInCursesOrder) {
  // PC bits blue-green-red; curses red-green-blue.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // Red and blue trade places while green and the bright bit stay: PC 1 (blue) becomes 4, PC 3
  // (blue and green) becomes 6, and PC 9 (bright blue) becomes 12.
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE("PC colour " + std::to_string(pc));
    EXPECT_EQ(CursesColour(static_cast<uint8_t>(pc)), expected[pc]);
  }
}

TEST(CellStyle, AttributesByColourMode) {
  struct Row {
    ColourMode mode;
    int attr;
    CellStyle style;
    // A visible character unless a row says otherwise, since underlining in monochrome depends on
    // whether the cell is blank.
    uint8_t ch = 'x';
  };
  const auto C16 = ColourMode::Colours16, C8 = ColourMode::Colours8, M = ColourMode::Monochrome;
  // Attribute 0x19 is foreground 9 on background 1. With 16 colours that gives 12 on 4; with 8 the
  // bright bit turns into bold, leaving 4 on 4. In monochrome the colours stay at the default:
  // bright gives bold, the blue foreground gives underline and the background gives reverse. Bit 7
  // is blink in each mode, as 0x8B and 0x87 show.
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

TEST(CellStyle, EveryColourCombinationHasItsOwnPair) {
  struct Row {
    ColourMode mode;
    int foregrounds, maxPair;
  };
  // Eight backgrounds by 16 foregrounds make 128 combinations, which fit in 1 to 128 with pair 0
  // left free. By 8 foregrounds they make 64, which take up 0 to 63 completely.
  const Row rows[] = {{ColourMode::Colours16, 16, 128}, {ColourMode::Colours8, 8, 63}};
  for (const auto& r : rows) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(r.mode)));
    std::set<int> pairs;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < r.foregrounds; ++fg) {
        int pair = StylePair(fg, bg, r.mode);
        EXPECT_GE(pair, 0);
        EXPECT_LE(pair, r.maxPair);
        // insert reports false for a number already in the set, which means two combinations would
        // share a pair.
        EXPECT_TRUE(pairs.insert(pair).second) << fg << " on " << bg;
      }
    }
  }
  // Pair 0 is fixed (white on black) on an 8-colour terminal and is never
  // redefined; with 16 colours it is not used at all.
  EXPECT_EQ(StylePair(7, 0, ColourMode::Colours8), 0);
  // Black on black is the combination that plain numbering from zero would put on pair 0, so it is
  // checked apart.
  EXPECT_NE(StylePair(0, 0, ColourMode::Colours8), 0);
  EXPECT_NE(StylePair(0, 0, ColourMode::Colours16), 0);
  EXPECT_NE(StylePair(7, 0, ColourMode::Colours16), 0);
  // Monochrome styles carry -1 for both colours and use the terminal's default pair.
  EXPECT_EQ(StylePair(-1, -1, ColourMode::Monochrome), 0);
}

TEST(CellStyle, ColourModeFromTheTerminal) {
  struct Row {
    const char* name;
    bool monochrome;
    int colours, pairs;
    ColourMode mode;
  };
  // Sixteen colours need 129 pairs, the 128 combinations and the unused pair 0; eight need 64. A
  // terminal short of pairs drops a mode: 16 colours with 64 pairs run as 8, and 8 colours with 16
  // pairs as monochrome. The monochrome flag outranks any number of colours.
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
