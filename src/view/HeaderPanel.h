// The header panel: rows 1 to 6, one message header's fields and flags.
#pragma once
#include <cstdint>

#include "hostdata/MessageStore.h"

namespace quor {

void ShowHeaderFrame();
void DrawFieldSlots();
void ShowHeaderFields(const MessageHeader& header, const MessageBaseRecord& base, int32_t n, int32_t m);

}  // namespace quor
