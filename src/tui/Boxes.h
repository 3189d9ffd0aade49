// Boxes, bars and labels, all drawn through WriteAt but the clearing of a box.
#pragma once
#include <cstdint>
#include <string_view>

namespace quor {

// Drawing calls that take 1-based cells and ready-made attribute parts, and share the toolkit's
// state for the fill colour, current attribute and cursor.
constexpr uint8_t ShadowAttr = 8;

// The light colour goes to the right and bottom edges, the dark one to the top and left.
void DrawBox(uint8_t col, uint8_t row, uint8_t width, uint8_t height, uint8_t lightColour,
             uint8_t darkColour, uint8_t background, bool framed, uint8_t inset, uint8_t shadow,
             std::string_view title, uint8_t titleColour);
void DrawColumn(uint8_t col, uint8_t row, uint8_t height, uint8_t attr, char ch);
void DrawKeyLabel(uint8_t col, uint8_t row, uint8_t keyColour, uint8_t textColour,
                  uint8_t dashColour, uint8_t background, std::string_view key,
                  std::string_view dash, std::string_view text);
void DrawFill(uint8_t col, uint8_t row, uint8_t width, char ch);
void DrawField(uint8_t col, uint8_t row, uint8_t width, uint8_t bracketColour, uint8_t background,
               char fill);

}  // namespace quor
