// The review menu: validate, delete, show, continue or quit, for one header;
// showing a message's text.
#pragma once

#include "hostdata/MessageStore.h"
#include "platform/SharedFiles.h"
#include "review/WriteBack.h"

namespace quor {

// Where the offered message stands: its record (from 0), the count of
// headers the panel shows (as the look at the offer found it), the base's
// files, the message's identity and status as offered, and the wait to use
// while it is looked for on disk again.
struct OfferPlace {
  int64_t Index;
  int64_t HeaderCount;
  BaseFiles Files;
  MessageIdentity Identity;
  uint8_t OfferedFlags;
  WaitFn Wait;
};

void ReviewMenu(MessageHeader& header, const MessageBaseRecord& base, const OfferPlace& place);
void DrawChoiceBox();
// S in the menu: loads the header's text into TextBuffer, each step's result
// to CheckIo, and pages it. The loading is skipped while StopFlag is set.
void ShowMessage(const MessageHeader& header, const MessageBaseRecord& base);

}  // namespace quor
