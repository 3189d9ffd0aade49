// Reading the headless screen back in tests: plain bytes, and runs of cells
// written as {attribute:glyphs} so a region compares with a short literal.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace quor::test {

// Characters of columns from..to of a row, as bytes.
std::string RowText(int row, int from = 1, int to = 80);
// True when every cell of columns from..to of a row has attribute attr.
bool RowAttrIs(int row, int from, int to, uint8_t attr);

// The code page 437 glyph of a byte, in UTF-8. Byte 0 (a cell never
// written) reads as "␀", so that it differs from a cleared space.
std::string Glyph(uint8_t ch);
// Columns from..to of a row as runs of cells of one attribute:
// "{25: }{16:┌──}{25:┐}", the attribute in decimal.
std::string Runs(int row, int from = 1, int to = 80);
// The same for count consecutive cells from (col, row), read on across the
// ends of rows as the cell array runs.
std::string Cells(int col, int row, int count);
// The number of cells that a runs literal spells, so that a test reads back
// exactly as many as it expects. A run ends at the "}" before the next "{".
int RunsLength(std::string_view runs);
// A glyph written count times, to spell long runs in expected literals.
std::string Times(std::string_view glyphs, int count);
// Paints every cell of the array, so that a test sees what a call left alone.
void FillCells(uint8_t ch, uint8_t attr);

}  // namespace quor::test
