// The review menu: validate, delete, show, continue or quit, for one header;
// showing a message's text.
#pragma once

#include "hostdata/MessageStore.h"
#include "platform/SharedFiles.h"

namespace quor {

void ReviewMenu(MessageHeader& header, const MessageBaseRecord& base, const DosFile& headerFile);
void DrawChoiceBox();
// S in the menu: loads the header's text into TextBuffer, each step's result
// to CheckIo, and pages it. The loading is skipped while StopFlag is set.
void ShowMessage(const MessageHeader& header, const MessageBaseRecord& base);

}  // namespace quor
