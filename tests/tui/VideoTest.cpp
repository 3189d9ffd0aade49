// The cell array: WriteAt's run-on and cut, save and restore, the cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScreenText.h"
#include "tui/Toolkit.h"
#include "tui/Video.h"

namespace quor {
namespace {

using test::Cells;
using test::FillCells;
using test::RowText;
using test::Runs;
using test::Times;

TEST(WriteAt, RunsOnToTheNextRowAndCutsAtEighty) {
  ResetToolkit(25);
  // Six characters fit in columns 75 to 80; the other four go on in columns 1 to 4 of row 4.
  WriteAt(75, 3, 0x1E, "0123456789");
  EXPECT_EQ(RowText(3, 75, 80), "012345");
  EXPECT_EQ(RowText(4, 1, 4), "6789");
  EXPECT_EQ(CellAttr(4, 4), 0x1E);

  ResetToolkit(25);
  WriteAt(1, 1, 7, std::string(100, 'x'));
  EXPECT_EQ(RowText(1, 1, 80), std::string(80, 'x'));
  // Still 0 as after the reset, so the 81st x was not carried over to row 2.
  EXPECT_EQ(CellChar(1, 2), 0);
}

TEST(WriteAt, DropsStoresPastTheEndOfTheScreen) {
  ResetToolkit(25);
  // Only two cells are left on the screen. The c would go to byte 25 * 160 = 4000, the first one
  // past the array.
  WriteAt(79, 25, 7, "abcd");
  EXPECT_EQ(RowText(25, 79, 80), "ab");
  EXPECT_EQ(Toolkit.VideoMemory.size(), 25u * 160u);
}

TEST(WriteAt, PlacesTextFromItsCellOnAcrossRowEnds) {
  // Each row: the call on a screen painted with '.' in 112, and the cells
  // that must show afterwards, read from (col, row) on across row ends.
  struct Case {
    const char* name;
    uint8_t rows;
    uint8_t col, row, attr;
    std::string text;
    // Where there is room, the reading starts a cell before the text and ends a cell after it, so
    // a store too many on either side shows as a changed '.'.
    int fromCol, fromRow, count;
    std::string want;
  };
  // A cell's index is (row - 1) * 80 + col - 1. Column 0 of row 2 gives 79, the last cell of row
  // 1, and is written; row 0 gives a negative index for these columns and is dropped, as is
  // whatever lies past the last row.
  const std::vector<Case> cases = {
      {"ten characters from column 75 of row 3", 25, 75, 3, 0x1E, "0123456789", 74, 3, 12,
       "{112:.}{30:0123456789}{112:.}"},
      {"100 characters fill one row and no more", 25, 1, 5, 0x07, std::string(100, 'x'), 1, 5,
       81, "{7:" + Times("x", 80) + "}{112:.}"},
      {"an empty text changes nothing", 25, 10, 10, 0x4F, "", 9, 10, 3, "{112:...}"},
      {"the last cell of the screen takes the first character only", 25, 80, 25, 0x0A, "yz",
       79, 25, 2, "{112:.}{10:y}"},
      {"column 0 is the last column of the row before", 25, 0, 2, 0x0C, "ab", 79, 1, 4,
       "{112:.}{12:ab}{112:.}"},
      {"row 255 of a short screen is dropped", 25, 1, 255, 0x0C, "ab", 1, 25, 80,
       "{112:" + Times(".", 80) + "}"},
      {"row 0 is dropped", 25, 1, 0, 0x0C, "ab", 1, 1, 80, "{112:" + Times(".", 80) + "}"},
      {"column 0 of row 0 is dropped", 25, 0, 0, 0x0C, "ab", 1, 1, 80,
       "{112:" + Times(".", 80) + "}"},
      {"a 24-row screen drops its row 25", 24, 1, 24, 0x0B, std::string(90, 'w'), 1, 24, 80,
       "{11:" + Times("w", 80) + "}"},
      {"code page 437 bytes go in as they are", 25, 1, 1, 0x8B, "\x01\x1b\xb0\xff", 1, 1, 5,
       "{139:☺←░\u00a0}{112:.}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetToolkit(c.rows);
    FillCells('.', 112);
    const std::vector<uint8_t> before = Toolkit.VideoMemory;
    WriteAt(c.col, c.row, c.attr, c.text);
    EXPECT_EQ(Cells(c.fromCol, c.fromRow, c.count), c.want);
    EXPECT_EQ(Toolkit.VideoMemory.size(), before.size());
  }
}

TEST(WriteAt, EmptyTextAndDroppedStoresLeaveEveryCell) {
  const std::vector<std::string> texts = {"", "ab", std::string(80, 'q')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ResetToolkit(25);
    FillCells('.', 112);
    const std::vector<uint8_t> before = Toolkit.VideoMemory;
    WriteAt(1, 0, 0x0C, text);
    WriteAt(0, 0, 0x0C, text);
    WriteAt(1, 200, 0x0C, text);
    // The substring is empty whatever the text, so this call has a valid position and must write
    // nothing for want of characters; the three before it miss the screen by their row.
    WriteAt(40, 12, 0x0C, text.substr(0, 0));
    EXPECT_EQ(Toolkit.VideoMemory, before);
  }
}

TEST(WriteAt, CellIsCharacterThenAttribute) {
  ResetToolkit(25);
  WriteAt(2, 1, 0x1E, "A");
  // Column 2 of row 1 is the second cell, and with two bytes a cell it starts at byte 2.
  EXPECT_EQ(Toolkit.VideoMemory[2], 'A');
  EXPECT_EQ(Toolkit.VideoMemory[3], 0x1E);
}

// Paints every cell with a value of its own, so that a shifted copy shows.
void PaintPattern() {
  auto& memory = Toolkit.VideoMemory;
  // The product alone repeats every 256 bytes; the slowly growing quotient breaks that period, so
  // a copy shifted by 256 bytes shows too.
  for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7 + i / 251);
}

TEST(SaveScreen, RestoreGivesBackEveryRow) {
  // A menu or a shell laid over a tall screen must leave no row of what was
  // drawn in between: the earlier message's text under the next header.
  for (uint8_t rows : {25, 43, 50, 255}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    ResetToolkit(rows);
    PaintPattern();
    const std::vector<uint8_t> drawn = Toolkit.VideoMemory;
    ScreenImage image;
    // A known filler, so that bytes SaveScreen leaves alone can be told from those it copies.
    image.fill(0xAA);
    SaveScreen(image);
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), image.begin()));
    // The tallest screen takes 255 * 160 = 40800 bytes, and the image has room beyond that.
    EXPECT_EQ(image.back(), 0xAA) << "the last byte of the image is never written";

    Toolkit.CurrentAttr = 0x4E;
    // Wipes the whole screen, so that a row can only come back from the image.
    ClearScreen();
    WriteAt(1, rows, 0x1F, std::string(80, 'z'));
    // Row 30 is off the 25-row screen, where this is dropped; on the taller ones it lands among
    // the rows past the 25th.
    WriteAt(1, 30, 0x1F, "between");
    RestoreScreen(image);
    EXPECT_EQ(Toolkit.VideoMemory, drawn);
  }
}

TEST(SaveScreen, TwentyFourRowScreenStaysInsideTheArray) {
  // The array is 24 * 160 = 3840 bytes. Copying a fixed 25 rows would run 160 bytes past its end,
  // both on saving and on restoring.
  ResetToolkit(24);
  PaintPattern();
  const std::vector<uint8_t> drawn = Toolkit.VideoMemory;
  ScreenImage image;
  image.fill(0xAA);
  SaveScreen(image);
  EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), image.begin()));

  Toolkit.CurrentAttr = 0x4E;
  ClearScreen();
  RestoreScreen(image);
  EXPECT_EQ(Toolkit.VideoMemory, drawn);
  EXPECT_EQ(Toolkit.VideoMemory.size(), 24u * 160u);
}

TEST(ClearWindow, StaysInsideTheArray) {
  ResetToolkit(24);
  FillCells('.', 112);
  Toolkit.CurrentAttr = 0x19;
  // The window reaches past the right edge and the bottom, so only columns 79 and 80 of rows 23
  // and 24 may change. The attribute 0x19 shows as 25 in the runs, and the cursor ends at the
  // window's top left corner.
  ClearWindow(79, 23, 85, 30);
  EXPECT_EQ(Cells(78, 23, 3), "{112:.}{25:  }");
  EXPECT_EQ(Cells(78, 24, 3), "{112:.}{25:  }");
  EXPECT_EQ(Toolkit.VideoMemory.size(), 24u * 160u);
  EXPECT_EQ(Toolkit.CursorCol, 79);
  EXPECT_EQ(Toolkit.CursorRow, 23);
}

TEST(Cursor, LookAndPosition) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing and act on the global
    // Toolkit.
    void (*step)();
    CursorLook look;
  };
  const std::vector<Case> cases = {
      {"a tall cursor", [] { SetCursorLook(CursorLook::Tall); }, CursorLook::Tall},
      {"CursorOff hides it", [] { CursorOff(); }, CursorLook::Hidden},
      {"CursorOff then CursorOn: the normal one",
       [] {
         CursorOff();
         CursorOn();
       },
       CursorLook::Normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetToolkit(25);
    c.step();
    EXPECT_EQ(Toolkit.Cursor, c.look);
    // Toolkit.Cursor alone could be right while the view for the console still carried the old
    // look, so both are compared.
    EXPECT_EQ(ScreenView().Cursor, c.look) << "the console is handed the same look";
  }

  SetCursorPos(1, 20);
  EXPECT_EQ(Toolkit.CursorCol, 1);
  EXPECT_EQ(Toolkit.CursorRow, 20);
}

}  // namespace
}  // namespace quor
