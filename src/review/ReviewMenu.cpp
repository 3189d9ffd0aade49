// The review menu. (First cut; the message-store work replaces it.)
#include "review/ReviewMenu.h"

namespace quor {

void ReviewMenu(MessageHeader&, const MessageBaseRecord&, const DosFile&) {}
void DrawChoiceBox() {}

}  // namespace quor
