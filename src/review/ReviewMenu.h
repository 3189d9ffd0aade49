// The review menu: validate, delete, show, continue or quit, for one header;
// showing a message's text.
#pragma once

#include "hostdata/MessageStore.h"
#include "platform/SharedFiles.h"
#include "review/WriteBack.h"

namespace quor {

// Where the offered message stands: its record (from 0) in the header file
// the scan holds open, whose count of headers the panel shows, the path
// that file was opened by, and the wait to use while the message is looked
// for on disk again.
struct OfferPlace {
  int64_t Index;
  const DosFile* HeaderFile;
  std::string Path;
  WaitFn Wait;
};

void ReviewMenu(MessageHeader& header, const MessageBaseRecord& base, const OfferPlace& place);
void DrawChoiceBox();
// S in the menu: loads the header's text into TextBuffer, each step's result
// to CheckIo, and pages it. The loading is skipped while StopFlag is set.
void ShowMessage(const MessageHeader& header, const MessageBaseRecord& base);

}  // namespace quor
