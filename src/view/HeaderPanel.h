// The header panel: rows 1 to 6, one message header's fields and flags.
#pragma once
#include <cstdint>
#include <vector>

#include "hostdata/MessageStore.h"
#include "view/UiPalette.h"

namespace quor {

void ShowHeaderFrame(const UiPaletteRecord& ui);

// The screen as ShowHeaderFrame leaves it: the frame's rows, the attribute
// and the cursor.
struct KeptHeaderFrame {
  std::vector<uint8_t> Cells;  // rows 1 to 6; empty until drawn
  UiPaletteRecord Palette;
  uint8_t FillColour;
  uint8_t Attr;
  uint8_t CursorCol, CursorRow;
};
// What ShowHeaderFrame does, put back from `kept` once it has been drawn
// there with the same colours: the scan of many bases draws it once.
void PutHeaderFrame(const UiPaletteRecord& ui, KeptHeaderFrame& kept);
// The empty slots, those of row 4 as wide as message n of m needs (the
// standard ones for numbers of up to five digits).
void DrawFieldSlots(const UiPaletteRecord& ui, int32_t n, int32_t m);
// Message n of m of the base.
void ShowHeaderFields(const UiPaletteRecord& ui, const MessageHeader& header, const MessageBaseRecord& base,
                      int32_t n, int32_t m);

}  // namespace quor
