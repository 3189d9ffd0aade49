// The message text pager: loads a message's text into TextBuffer and pages
// it below the header panel.
#pragma once
#include <cstdint>
#include <string>

#include "hostdata/MessageStore.h"

namespace quor {

void ShowMessage(const MessageHeader& header, const MessageBaseRecord& base);
void PageText();
// Takes the line starting at readPos (1-based) out of the first textLength
// bytes of buffer and advances readPos past it; never reads past textLength.
std::string NextTextLine(const uint8_t* buffer, uint16_t textLength, uint16_t& readPos);

}  // namespace quor
