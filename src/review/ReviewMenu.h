// The review menu: validate, delete, show, continue or quit, for one header;
// showing a message's text.
#pragma once

#include "hostdata/MessageStore.h"
#include "platform/SharedFiles.h"
#include "review/ReviewState.h"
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

// How the menu was left: C, Q, or a break; with the key that left it and
// a failure met meanwhile (a text that could not be read: the review stops
// once the menu is left).
enum class MenuEnd : uint8_t { Continue, Quit, Broken };
struct MenuOutcome {
  MenuEnd End;
  uint16_t Key;
  ScanFailureRecord Failure;
};
MenuOutcome ReviewMenu(MessageHeader& header, const MessageBaseRecord& base, const OfferPlace& place);
void DrawChoiceBox();
// S in the menu: loads the header's text into TextBuffer and pages it. A
// failure to load is told on row 8 at once and returned (IoResult 0: none).
ScanFailureRecord ShowMessage(const MessageHeader& header, const MessageBaseRecord& base);

}  // namespace quor
