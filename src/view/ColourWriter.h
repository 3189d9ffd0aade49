// The board's colour codes: "|" with two digits, "^" with one.
#pragma once
#include <cstdint>
#include <string_view>

namespace quor {

void WriteColoured(uint8_t col, uint8_t row, uint8_t colour, std::string_view text);
void PipeColour(std::string_view code);
void CaretColour(std::string_view code);

}  // namespace quor
