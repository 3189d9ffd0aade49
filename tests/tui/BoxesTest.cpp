// Boxes, columns, key labels and fields, cell by cell.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/ScreenText.h"
#include "tui/Boxes.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {
namespace {

using test::FillCells;
using test::Runs;
using test::Times;

// Cells never touched are painted '.' in attribute 112 first.
constexpr uint8_t Untouched = 112;

// Expected rows are written as runs, "{attribute:text}". Neighbouring cells of one attribute
// belong in a single run, since the strings are compared whole, and the runs of a row must add up
// to 80 cells.
std::string Dots(int count) {
  return "{112:" + Times(".", count) + "}";
}

// Every row of the screen against the expected runs; rows not listed must
// still be all dots.
void ExpectScreen(const std::map<int, std::string>& rows) {
  // Going through the screen's rows rather than the map's is what catches stray drawing outside
  // the listed rows. A map key beyond ScreenRows would never be compared.
  for (int row = 1; row <= Toolkit.ScreenRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    auto found = rows.find(row);
    EXPECT_EQ(Runs(row), found != rows.end() ? found->second : Dots(80));
  }
}

// The attribute and the cursor start at values the drawing calls are not expected to leave behind,
// so a later check on them proves that the call set them. FieldFillColour 7 is the "{7:" in the
// field and fill tests.
void FreshScreen() {
  ResetToolkit(25);
  FillCells('.', Untouched);
  Toolkit.FieldFillColour = 7;
  Toolkit.CurrentAttr = 0x0F;
  SetCursorPos(40, 20);
}

// Colours are added to the background: 16 + 9 = 25 for the area and the right and bottom edges, 16
// + 0 = 16 for the left and top edges, 16 + 11 = 27 for the title. The shadow is in attribute 8,
// without the background.
TEST(DrawBox, ReviewMenuBoxCellByCell) {
  FreshScreen();
  DrawBox(20, 10, 40, 7, 9, 0, 16, true, 1, 178, "Select your choice", 11);

  // With inset 1 the frame stands one column inside the rectangle: blank at column 20, edges at 21
  // and 58, blank at 59. The shadow takes columns 60 and 61, from the second row down; below the
  // box it runs from column 23 to 61.
  const std::string side = Dots(19) + "{25: }{16:│}{25:" + Times(" ", 36) + "│ }{8:▓▓}" + Dots(19);
  ExpectScreen({
      {10, Dots(19) + "{25: }{16:┌─[}{27:Select your choice}{16:]" + Times("─", 15) + "}{25:┐ }" +
               Dots(21)},
      {11, side},
      {12, side},
      {13, side},
      {14, side},
      {15, side},
      {16, Dots(19) + "{25: }{16:└}{25:" + Times("─", 36) + "┘ }{8:▓▓}" + Dots(19)},
      {17, Dots(22) + "{8:" + Times("▓", 39) + "}" + Dots(19)},
  });
  // The call leaves the area's attribute current and the cursor at the top left, not at 40, 20
  // where FreshScreen put it.
  EXPECT_EQ(Toolkit.CurrentAttr, 25);
  EXPECT_EQ(Toolkit.CursorCol, 1);
  EXPECT_EQ(Toolkit.CursorRow, 1);
}

TEST(DrawBox, OtherCalls) {
  struct Case {
    const char* name;
    uint8_t col, row, width, height, background;
    bool framed;
    uint8_t inset;
    std::string title;
    std::map<int, std::string> rows;
    uint8_t attrAfter;
  };
  const std::string blank = "{9:" + Times(" ", 80) + "}";
  const std::string cleared = Dots(9) + "{25:" + Times(" ", 30) + "}" + Dots(41);
  // The opening bracket of a title stands at Col + 3 for inset 1, here column 13, and at Col + 2
  // for inset 2, column 12. An empty title draws no brackets, as the last case shows with an
  // unbroken top edge.
  const std::vector<Case> cases = {
      {"the header panel's call only clears rows 1 to 5",
       1, 1, 80, 5, 0, false, 0, "",
       {{1, blank}, {2, blank}, {3, blank}, {4, blank}, {5, blank}}, 9},
      {"a title still shows without a frame",
       10, 3, 30, 3, 16, false, 1, "Hi",
       {{3, Dots(9) + "{25:   }{16:[}{27:Hi}{16:]}{25:" + Times(" ", 23) + "}" + Dots(41)},
        {4, cleared},
        {5, cleared}},
       25},
      {"inset 2 places the title as inset 0 does",
       10, 3, 30, 2, 16, false, 2, "Hi",
       {{3, Dots(9) + "{25:  }{16:[}{27:Hi}{16:]}{25:" + Times(" ", 24) + "}" + Dots(41)},
        {4, cleared}},
       25},
      {"a frame on the rectangle's edges",
       2, 2, 5, 3, 0, true, 0, "",
       {{2, Dots(1) + "{0:┌───}{9:┐}" + Dots(74)},
        {3, Dots(1) + "{0:│}{9:   │}" + Dots(74)},
        {4, Dots(1) + "{0:└}{9:───┘}" + Dots(74)}},
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshScreen();
    // The shadow character is 0 in all these calls, and no shadow cells are expected. The title
    // colour 11 becomes 27 on background 16.
    DrawBox(c.col, c.row, c.width, c.height, 9, 0, c.background, c.framed, c.inset, 0, c.title,
            11);
    ExpectScreen(c.rows);
    EXPECT_EQ(Toolkit.CurrentAttr, c.attrAfter);
  }
}

TEST(DrawColumn, DrawsHeightRowsAndNothingForZero) {
  struct Case {
    const char* name;
    uint8_t height;
    std::map<int, std::string> rows;
  };
  // Column 5 comes after four untouched cells. The attribute 14 is used as given, with no
  // background added.
  const std::string mark = Dots(4) + "{14:#}" + Dots(75);
  const std::vector<Case> cases = {
      {"height 0 draws nothing", 0, {}},
      {"height 1 draws the one cell", 1, {{3, mark}}},
      {"height 3 draws rows 3 to 5", 3, {{3, mark}, {4, mark}, {5, mark}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshScreen();
    DrawColumn(5, 3, c.height, 14, '#');
    ExpectScreen(c.rows);
  }
}

TEST(DrawKeyLabel, CutsKeyAndDashToTwenty) {
  struct Case {
    const char* name;
    std::string key, dash, text;
    std::map<int, std::string> rows;
  };
  // The parts follow one another, so each cut moves what comes after. In the last case the text
  // starts at column 5: 76 of its 80 characters fill row 2 and the other 4 wrap to row 3. Uncut,
  // 24 would wrap.
  const std::vector<Case> cases = {
      {"a menu label", "V", "-", "alidate",
       {{2, Dots(2) + "{27:V}{17:-}{31:alidate}" + Dots(69)}}},
      {"a key of 25 characters: its first 20, the dash at Col + 20",
       "ABCDEFGHIJKLMNOPQRSTUVWXY", "-", "Text",
       {{2, Dots(2) + "{27:ABCDEFGHIJKLMNOPQRST}{17:-}{31:Text}" + Dots(53)}}},
      {"a dash of 25 characters is cut to 20 too",
       "K", Times("=", 25), "t",
       {{2, Dots(2) + "{27:K}{17:" + Times("=", 20) + "}{31:t}" + Dots(56)}}},
      {"a text of 100 characters is cut to 80 and runs on",
       "K", "-", Times("x", 100),
       {{2, Dots(2) + "{27:K}{17:-}{31:" + Times("x", 76) + "}"},
        {3, "{31:xxxx}" + Dots(76)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshScreen();
    // On background 16 the key's 11 becomes 27, the dash's 1 becomes 17 and the text's 15 becomes
    // 31.
    DrawKeyLabel(3, 2, 11, 15, 1, 16, c.key, c.dash, c.text);
    ExpectScreen(c.rows);
  }
}

TEST(DrawField, BracketsAroundAFillerInFieldFillColour) {
  struct Case {
    const char* name;
    uint8_t col, width, background;
    std::string want;
  };
  // The width counts the filler only, so a field takes two cells more: width 36 at column 6 has
  // its brackets at columns 6 and 43.
  const std::vector<Case> cases = {
      {"the header panel's field", 6, 36, 0,
       Dots(5) + "{9:[}{7:" + Times("∙", 36) + "}{9:]}" + Dots(37)},
      {"the filler keeps its colour on a background", 6, 3, 16,
       Dots(5) + "{25:[}{7:∙∙∙}{25:]}" + Dots(70)},
      {"width 0 gives empty brackets", 6, 0, 0, Dots(5) + "{9:[]}" + Dots(73)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshScreen();
    // Character 249 shows as the dot "∙" in the expected runs.
    DrawField(c.col, 1, c.width, 9, c.background, static_cast<char>(249));
    ExpectScreen({{1, c.want}});
  }
}

TEST(DrawFill, AtMostEightyReachTheScreen) {
  FreshScreen();
  // Of the 200 asked for, 80 fill row 4 exactly. Row 5 is not listed, so a fill that wrapped would
  // fail there.
  DrawFill(1, 4, 200, static_cast<char>(249));
  ExpectScreen({{4, "{7:" + Times("∙", 80) + "}"}});
}

}  // namespace
}  // namespace quor
