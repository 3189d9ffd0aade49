// The review menu: validate, delete, show, continue or quit, for one header.
#pragma once

#include "hostdata/MessageStore.h"
#include "platform/SharedFiles.h"

namespace quor {

void ReviewMenu(MessageHeader& header, const MessageBaseRecord& base, const DosFile& headerFile);
void DrawChoiceBox();

}  // namespace quor
