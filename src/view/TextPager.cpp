// The message text pager. (First cut; the message-store work replaces it.)
#include "view/TextPager.h"

namespace quor {

void ShowMessage(const MessageHeader&, const MessageBaseRecord&) {}
void PageText() {}
std::string NextTextLine(const uint8_t*, uint16_t, uint16_t&) { return {}; }

}  // namespace quor
