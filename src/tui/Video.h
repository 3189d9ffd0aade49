// Direct video output and the cursor: every drawing store goes into the
// toolkit's cell array; ScreenView hands it to the console, which shows it.
#pragma once
#include <cstdint>
#include <string_view>

#include "tui/Toolkit.h"

namespace quor {

// Writes the first 80 characters of text from (col, row) in attr. No
// clipping: text runs on to the next row; stores outside the array are dropped.
void WriteAt(uint8_t col, uint8_t row, uint8_t attr, std::string_view text);
void SaveScreen(ScreenImage& image);
void RestoreScreen(const ScreenImage& image);
void SetCursorLook(CursorLook look);
// The normal cursor, and none.
void CursorOn();
void CursorOff();
void SetCursorPos(uint8_t col, uint8_t row);

// The console layer's clear: fills the 1-based rectangle with spaces in
// CurrentAttr and puts the cursor at its top-left corner.
void ClearWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void ClearScreen();
// The lowest row with a cell that shows something (a glyph, or a background
// other than black); 0 on a blank screen.
int LowestShownRow();

// Reading cells back (tests); outside the screen gives 0.
uint8_t CellChar(int col, int row);
uint8_t CellAttr(int col, int row);

// The cell array, its rows and the cursor, as the console is handed them.
ScreenCells ScreenView();

}  // namespace quor
