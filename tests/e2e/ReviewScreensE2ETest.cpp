// The header panel, the review menu's box and the pager's bottom bar on a
// real terminal, read back through the emulator: glyphs and colours as the
// terminal shows them (PC colours are blue-green-red, the terminal's
// red-green-blue: PC 1, blue, is colour 4 there).
#include <gtest/gtest.h>

#include <string>

#include "support/PtyScreen.h"

namespace quor::test {
namespace {

// Terminal colour numbers of the PC colours used here.
constexpr int Black = 0, Red = 1, Blue = 4, Grey = 7, DarkGrey = 8, BrightBlue = 12, BrightCyan = 14,
              White = 15;

struct Expected {
  const char* name;
  int col, row;
  char32_t ch;
  int fg, bg;
  bool blink;
};

void ExpectCells(PtyProcess& p, std::initializer_list<Expected> cells) {
  for (const Expected& e : cells) {
    SCOPED_TRACE(e.name);
    const VtCell c = PtyCell(p, e.col, e.row);
    EXPECT_EQ(c.Ch, e.ch);
    EXPECT_EQ(c.Fg, e.fg);
    EXPECT_EQ(c.Bg, e.bg);
    EXPECT_EQ(c.Blink, e.blink);
  }
}

TEST(ReviewScreensE2E, PanelMenuAndPagerOnTheTerminal) {
  auto p = PtyStart({ToolPath("ShowReview")});
  ASSERT_TRUE(PtyWaitForText(*p, "Select your choice")) << PtyRowText(*p, 10);
  ASSERT_TRUE(PtyWaitForKeyWait(*p));

  // The panel under the menu.
  EXPECT_EQ(PtyRowText(*p, 1, 1, 16), "From [FIRST LAST");
  EXPECT_EQ(PtyRowText(*p, 3, 1, 20), "Subj [Hello |04there");
  EXPECT_EQ(PtyRowText(*p, 4, 55, 71), "Msg [2∙∙∙∙] of [3");
  ExpectCells(*p, {
      {"label", 1, 1, U'F', White, Black, false},
      {"bracket", 6, 1, U'[', BrightBlue, Black, false},
      {"filler", 20, 1, U'∙', Grey, Black, false},
      {"Day over the closing bracket", 79, 1, U'2', White, Black, false},
      {"subject in light cyan", 7, 3, U'H', BrightCyan, Black, false},
      {"base name's colour codes applied", 12, 4, U'G', 10, Black, false},
      {"base name's second colour", 15, 4, U'e', Red + 8, Black, false},
      {"UNV lit, blinking", 15, 5, U'U', BrightCyan, Black, true},
      {"PVT lit", 33, 5, U'P', BrightCyan, Black, false},
      {"template", 6, 5, U'D', Grey, Black, false},
      {"rule", 40, 6, U'─', BrightBlue, Black, false},
  });

  // The menu's box, its labels and its shadow.
  ExpectCells(*p, {
      {"top-left corner", 21, 10, U'┌', Black, Blue, false},
      {"top edge", 22, 10, U'─', Black, Blue, false},
      {"top-right corner", 58, 10, U'┐', BrightBlue, Blue, false},
      {"title", 24, 10, U'S', BrightCyan, Blue, false},
      {"title bracket", 23, 10, U'[', Black, Blue, false},
      {"left edge", 21, 12, U'│', Black, Blue, false},
      {"bottom edge", 30, 16, U'─', BrightBlue, Blue, false},
      {"key", 23, 11, U'V', BrightCyan, Blue, false},
      {"dash", 24, 11, U'-', Blue, Blue, false},
      {"description", 25, 11, U'V', White, Blue, false},
      {"last label", 23, 15, U'Q', BrightCyan, Blue, false},
      {"shadow below", 23, 17, U'▓', DarkGrey, Black, false},
      {"shadow right", 61, 11, U'▓', DarkGrey, Black, false},
  });
  EXPECT_EQ(PtyRowText(*p, 13, 23, 43), "C-Continue Processing");

  // S: the pager's first page and its bottom bar.
  PtySend(*p, "s");
  ASSERT_TRUE(PtyWaitForText(*p, "Return to menu")) << PtyRowText(*p, 25);
  ASSERT_TRUE(PtyWaitForKeyWait(*p));
  EXPECT_EQ(PtyRowText(*p, 25, 1, 34), "Esc-Return to menu  <CR>-Next page");
  EXPECT_EQ(PtyCell(*p, 40, 25).Bg, Blue);
  EXPECT_EQ(PtyRowText(*p, 7, 1, 8), "Red line");
  EXPECT_EQ(PtyRowText(*p, 24, 1, 7), "Line 18");
  ExpectCells(*p, {
      {"coloured line", 1, 7, U'R', Red, Black, false},
      {"bar key", 1, 25, U'E', BrightCyan, Blue, false},
      {"bar dash", 4, 25, U'-', Blue, Blue, false},
      {"bar text", 5, 25, U'R', White, Blue, false},
      {"More opens", 50, 25, U'[', White, Blue, false},
      {"More's first arrow", 54, 25, U'↓', White, Blue, false},
      {"More's second arrow", 61, 25, U'↓', White, Blue, false},
  });

  // Enter: the last page; Enter again: back in the menu.
  PtySend(*p, "\r");
  ASSERT_TRUE(PtyWaitForText(*p, "[END of Message]")) << PtyRowText(*p, 25);
  ASSERT_TRUE(PtyWaitForKeyWait(*p));
  EXPECT_EQ(PtyRowText(*p, 7, 1, 7), "Line 19");
  EXPECT_EQ(PtyRowText(*p, 9, 1, 7), "       ");
  PtySend(*p, "\r");
  ASSERT_TRUE(PtyWaitForText(*p, "Select your choice"));

  // V, then C: the screen from before the menu, with UNV no longer lit.
  PtySend(*p, "v");
  PtySend(*p, "c");
  EXPECT_EQ(PtyWaitExit(*p), 64);
  EXPECT_EQ(PtyRowText(*p, 10, 20, 60), std::string(41, ' '));
  EXPECT_EQ(PtyRowText(*p, 25, 1, 3), "   ");
  ExpectCells(*p, {
      {"UNV dark again", 15, 5, U'U', Grey, Black, false},
      {"its template word", 16, 5, U'n', Grey, Black, false},
      {"PVT still lit", 33, 5, U'P', BrightCyan, Black, false},
  });
}

}  // namespace
}  // namespace quor::test
