// The base list and the message store. (First cut; the message-store work replaces it.)
#include "hostdata/MessageStore.h"

namespace quor {

size_t BaseRecordSize(BoardGeneration generation) {
  return generation == BoardGeneration::Modern ? ModernBaseRecordSize : ClassicBaseRecordSize;
}
std::string BaseName(const MessageBaseRecord&) { return {}; }
std::string BaseFile(const MessageBaseRecord&) { return {}; }
bool IsPlainStem(const std::string&) { return false; }
std::string FromName(const MessageHeader&) { return {}; }
std::string ToName(const MessageHeader&) { return {}; }
int32_t TextPosition(const MessageHeader&) { return 0; }
uint16_t TextSize(const MessageHeader&) { return 0; }
int32_t PDate(const MessageHeader&) { return 0; }
uint8_t Day(const MessageHeader&) { return 0; }
uint8_t StatusFlags(const MessageHeader& header) { return header.Bytes[StatusFlagsOffset]; }
void SetStatusFlags(MessageHeader& header, uint8_t flags) { header.Bytes[StatusFlagsOffset] = flags; }
uint16_t NumReplies(const MessageHeader&) { return 0; }
std::string Subject(const MessageHeader&) { return {}; }
std::string ODate(const MessageHeader&) { return {}; }

}  // namespace quor
