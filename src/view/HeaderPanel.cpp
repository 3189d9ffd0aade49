// The header panel. (First cut; the message-store work replaces it.)
#include "view/HeaderPanel.h"

namespace quor {

void ShowHeaderFrame() {}
void DrawFieldSlots() {}
void ShowHeaderFields(const MessageHeader&, const MessageBaseRecord&, int32_t, int32_t) {}

}  // namespace quor
