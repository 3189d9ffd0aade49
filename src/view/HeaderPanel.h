// The header panel: rows 1 to 6, one message header's fields and flags.
#pragma once
#include <cstdint>

#include "hostdata/MessageStore.h"
#include "view/UiPalette.h"

namespace quor {

void ShowHeaderFrame(const UiPaletteRecord& ui);
// The empty slots, those of row 4 as wide as message n of m needs (the
// standard ones for numbers of up to five digits).
void DrawFieldSlots(const UiPaletteRecord& ui, int32_t n, int32_t m);
// Message n of m of the base.
void ShowHeaderFields(const UiPaletteRecord& ui, const MessageHeader& header, const MessageBaseRecord& base,
                      int32_t n, int32_t m);

}  // namespace quor
