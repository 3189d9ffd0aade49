// The header file's read-ahead: a block of whole records at a time.
#include "hostdata/HeaderBlocks.h"

namespace quor {

void StartHeaderBlocks(HeaderBlocks& blocks, int64_t record) {
  blocks.First = record;
  blocks.Count = 0;
  blocks.Next = 0;
  blocks.EndSeen = false;
}

HeaderStep NextHeaders(HeaderBlocks& blocks, const DosFile& file, bool offers) {
  HeaderStep step{};
  if (blocks.Next >= blocks.Count) {
    const int64_t at = blocks.First + static_cast<int64_t>(blocks.Count);
    const bool ended = blocks.EndSeen;
    StartHeaderBlocks(blocks, at);
    if (!IsOpen(file) || ended) {
      step.End = true;
      return step;
    }
    // No size is looked at first: the reads bring the file as it stands, a
    // block that comes short ending where the file ends. Read on until the
    // block is full or the system says the end: a network file system may
    // give fewer bytes than asked before the end.
    blocks.Buffer.resize(HeaderBlockRecords * HeaderSize);
    size_t got = 0;
    const IoStatus status = ReadBytesAt(file, at * static_cast<int64_t>(HeaderSize), blocks.Buffer.data(),
                                        blocks.Buffer.size(), got);
    if (status.Result != IoOk) {
      // The walk goes on after it.
      StartHeaderBlocks(blocks, at + 1);
      step.Status = status;
      step.Index = at;
      return step;
    }
    blocks.Count = got / HeaderSize;
    blocks.EndSeen = got < blocks.Buffer.size();
    // Trailing bytes that do not fill a record are no record.
    if (blocks.Count == 0) {
      step.End = true;
      return step;
    }
  }
  const uint8_t* status = blocks.Buffer.data() + blocks.Next * HeaderSize + StatusFlagsOffset;
  size_t i = blocks.Next;
  // Eight records at a time up to the group that holds one that waits:
  // most blocks hold none, and the walk costs what reading them costs.
  constexpr size_t Group = 8;
  for (; offers && i + Group <= blocks.Count; i += Group, status += Group * HeaderSize) {
    const uint8_t any = status[0] | status[HeaderSize] | status[2 * HeaderSize] | status[3 * HeaderSize] |
                        status[4 * HeaderSize] | status[5 * HeaderSize] | status[6 * HeaderSize] |
                        status[7 * HeaderSize];
    if ((any & StatusUnv) != 0) break;
  }
  for (; offers && i < blocks.Count; ++i, status += HeaderSize) {
    if ((*status & StatusUnv) != 0) {
      blocks.Next = i + 1;
      // The offer may take a while: whatever is appended meanwhile is read.
      blocks.EndSeen = false;
      step.Offer = true;
      step.Index = blocks.First + static_cast<int64_t>(i);
      return step;
    }
  }
  blocks.Next = blocks.Count;
  step.Index = blocks.First + static_cast<int64_t>(blocks.Count) - 1;
  return step;
}

IoStatus ReadHeaderAt(const DosFile& file, int64_t index, MessageHeader& header) {
  size_t got = 0;
  const IoStatus status = ReadRecordsAt(file, index, header.Bytes.data(), 1, got);
  if (status.Result != IoOk) return status;
  return got == 1 ? IoSuccess : IoStatus{IoShortRead, 0, 0};
}

}  // namespace quor
