// The board's colour codes: "|" with two digits, "^" with one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quor {

void WriteColoured(uint8_t col, uint8_t row, uint8_t colour, std::string_view text);
void PipeColour(std::string_view code);
void CaretColour(std::string_view code);
// The length of the colour code that starts at text[i]: 3 for "|" and two
// digits, 2 for "^" and a digit, else 0.
size_t ColourCodeLength(std::string_view text, size_t i);
// The text as the board shows it, without its colour codes (the same first
// 255 characters WriteColoured takes).
std::string WithoutColourCodes(std::string_view text);

// A board text part way through: the next byte to take and the attribute
// in force there, so that a text drawn in pieces keeps its colours.
struct ColouredPlace {
  size_t Next;
  uint8_t Attr;
};

// The cells that the text from byte `from` on takes; its codes take none.
size_t ColouredCells(std::string_view text, size_t from);
// Draws the text from `from` on, 80 cells to a row from column 1 of `row`,
// over at most `rows` rows; returns where it stopped.
ColouredPlace WriteColouredRows(uint8_t row, uint8_t rows, std::string_view text, ColouredPlace from);

}  // namespace quor
