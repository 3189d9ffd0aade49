// The message text pager: pages a message's loaded text below the header
// panel.
#pragma once
#include <cstdint>
#include <string>

#include "view/UiPalette.h"

namespace quor {

// Pages the first `length` bytes of `text` (a run of length-prefixed lines)
// until Esc, or Enter on the last page; nothing when there is no text buffer.
void PageText(const UiPaletteRecord& ui, const uint8_t* text, uint16_t length);
// Takes the line starting at readPos (1-based) out of the first textLength
// bytes of buffer and advances readPos past it; never reads past textLength.
std::string NextTextLine(const uint8_t* buffer, uint16_t textLength, uint16_t& readPos);

}  // namespace quor
