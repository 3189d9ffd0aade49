// The header panel: rows 1 to 6, one message header's fields and flags.
#pragma once
#include <cstdint>

#include "hostdata/MessageStore.h"
#include "view/UiPalette.h"

namespace quor {

void ShowHeaderFrame(const UiPaletteRecord& ui);
void DrawFieldSlots(const UiPaletteRecord& ui);
// Message n of m of the base.
void ShowHeaderFields(const UiPaletteRecord& ui, const MessageHeader& header, const MessageBaseRecord& base,
                      int32_t n, int32_t m);

}  // namespace quor
