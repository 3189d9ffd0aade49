// Colour codes in board texts: what is drawn, where, and in which attribute.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/ScreenText.h"
#include "tui/Toolkit.h"
#include "view/ColourWriter.h"

namespace quor {
namespace {

using test::Cells;
using test::FillCells;
using test::Times;

TEST(WriteColoured, ColourCodes) {
  // Each row: text, start colour and column, then the cells from that column
  // on a screen painted '.' in 112 (as many as the literal spells), and
  // CurrentAttr after the call. Caret entry n holds 30h + n, so that a caret
  // code that used its digit as the attribute shows.
  struct Case {
    std::string text;
    uint8_t colour, col;
    std::string cells;
    uint8_t attrAfter;
  };
  const std::string ordinary255 = Times("a", 254) + "z";
  const std::vector<Case> cases = {
      {"|04Hi", 15, 1, "{4:Hi}{112:.}", 0x04},
      {"|99X", 15, 1, "{15:X}{112:.}", 15},
      {"abc|1", 15, 1, "{15:abc|1}{112:.}", 15},
      {"|1a", 15, 1, "{15:|1a}{112:.}", 15},
      {"|7x", 15, 1, "{15:|7x}{112:.}", 15},
      {"ab^", 15, 1, "{15:ab^}{112:.}", 15},
      {"^5", 15, 1, "{112:..}", 0x35},
      {"^x", 15, 1, "{15:^x}{112:.}", 15},
      {"^0a^9b", 15, 1, "{48:a}{57:b}{112:.}", 0x39},
      {"||05x", 15, 1, "{15:|}{5:x}{112:.}", 5},
      {"|17", 0x8F, 1, "{112:..}", 0x9F},
      {"|02", 0x8F, 1, "{112:..}", 0x02},
      {"|16|01z", 0x4E, 1, "{1:z}{112:.}", 0x01},
      {"|23|15Y", 0x81, 1, "{127:Y}{112:.}", 0x7F},
      {"|24|50X", 0x1E, 1, "{30:X}{112:.}", 0x1E},
      {"|123", 15, 1, "{12:3}{112:.}", 12},
      {"", 0x1E, 1, "{112:..}", 0x1E},
      {"|04Hi", 15, 12, "{112:.}{4:Hi}{112:.}", 0x04},
      {ordinary255, 7, 1, "{7:" + ordinary255 + "}{112:.}", 7},
      {Times("a", 252) + "|0", 7, 1, "{7:" + Times("a", 252) + "|0}{112:.}", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text \"" + c.text.substr(0, 20) + "\" (" + std::to_string(c.text.size()) +
                 " characters) from column " + std::to_string(c.col));
    ResetToolkit(25);
    FillCells('.', 112);
    for (uint8_t n = 0; n < 10; ++n) Toolkit.CaretPalette[n] = static_cast<uint8_t>(0x30 + n);
    Toolkit.CurrentAttr = 0x6A;  // nothing of an earlier call carries over
    const int from = c.col == 1 ? 1 : c.col - 1;
    WriteColoured(c.col, 4, c.colour, c.text);
    EXPECT_EQ(Cells(from, 4, test::RunsLength(c.cells)), c.cells);
    EXPECT_EQ(Toolkit.CurrentAttr, c.attrAfter);
  }
}

TEST(WriteColoured, DrawsOnlyOnItsRowsAndNothingBefore) {
  ResetToolkit(25);
  FillCells('.', 112);
  WriteColoured(1, 4, 7, Times("b", 255));
  EXPECT_EQ(Cells(1, 1, 240), "{112:" + Times(".", 240) + "}");
  EXPECT_EQ(Cells(1, 4, 256), "{7:" + Times("b", 255) + "}{112:.}");
  EXPECT_EQ(Cells(17, 7, 80 * 19 - 16), "{112:" + Times(".", 80 * 19 - 16) + "}");
}

// The column is 8 bits, as the board's own writer has it: past column 255 a
// text goes on from column 0, the last cell of the row above.
TEST(WriteColoured, ColumnsPast255GoOnFromColumn0) {
  ResetToolkit(25);
  FillCells('.', 112);
  WriteColoured(200, 4, 7, Times("w", 30) + "|04" + Times("w", 70));
  const auto dots = [](int n) { return "{112:" + Times(".", n) + "}"; };
  EXPECT_EQ(Cells(1, 1, 2000), dots(239) + "{4:" + Times("w", 44) + "}" + dots(156) + "{7:" + Times("w", 30) + "}{4:" +
                                   Times("w", 26) + "}" + dots(2000 - 495));
}

TEST(WriteColoured, LooksAtNothingPastTheEndOfItsText) {
  // Each text is the start of a longer buffer whose next byte would
  // complete a code.
  struct Case {
    std::string_view text;
    std::string cells;
  };
  const std::vector<Case> cases = {
      {std::string_view("x|12", 3), "{15:x|1}{112:.}"},
      {std::string_view("x|12", 2), "{15:x|}{112:.}"},
      {std::string_view("x^5", 2), "{15:x^}{112:.}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    ResetToolkit(25);
    FillCells('.', 112);
    WriteColoured(1, 1, 15, c.text);
    EXPECT_EQ(Cells(1, 1, test::RunsLength(c.cells)), c.cells);
    EXPECT_EQ(Toolkit.CurrentAttr, 15);
  }
}

TEST(PipeAndCaretColour, CodesTooShortChangeNothing) {
  ResetToolkit(25);
  for (const char* code : {"", "|", "|0", "|x1"}) {
    SCOPED_TRACE(code);
    Toolkit.CurrentAttr = 0x1E;
    PipeColour(code);
    EXPECT_EQ(Toolkit.CurrentAttr, 0x1E);
  }
  for (const char* code : {"", "^", "^x", "^:"}) {
    SCOPED_TRACE(code);
    Toolkit.CurrentAttr = 0x1E;
    CaretColour(code);
    EXPECT_EQ(Toolkit.CurrentAttr, 0x1E);
  }
}


// The same codes as WriteColoured takes, for a name printed without them.
TEST(WithoutColourCodes, DropsWhatWouldColour) {
  struct Case {
    std::string text, plain;
  };
  const std::vector<Case> cases = {
      {"|11General |15Chat", "General Chat"},
      {"^3Sysop ^5News", "Sysop News"},
      {"abc|1", "abc|1"},
      {"|1a", "|1a"},
      {"ab^", "ab^"},
      {"^x", "^x"},
      {"||05x", "|x"},
      {"|123", "3"},
      {"|99X", "X"},
      {"", ""},
      {Times("a", 254) + "|05", Times("a", 254) + "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(WithoutColourCodes(c.text), c.plain);
  }
}

}  // namespace
}  // namespace quor
