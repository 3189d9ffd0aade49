// The header file's read-ahead: a block of whole records at a time.
#include "hostdata/HeaderBlocks.h"

namespace quor {

void StartHeaderBlocks(HeaderBlocks& blocks, int64_t record, bool oneByOne) {
  blocks.First = record;
  blocks.Count = 0;
  blocks.Next = 0;
  blocks.EndSeen = false;
  if (!oneByOne) blocks.OneByOneUntil = 0;
}

bool HeldByAnotherProgram(const IoStatus& status) {
  return status.Result == IoLockViolation || status.Result == IoSharingViolation;
}

HeaderStep NextHeaders(HeaderBlocks& blocks, const DosFile& file, bool offers) {
  HeaderStep step{};
  if (blocks.Next >= blocks.Count) {
    const int64_t at = blocks.First + static_cast<int64_t>(blocks.Count);
    const bool ended = blocks.EndSeen;
    StartHeaderBlocks(blocks, at, true);
    if (!IsOpen(file) || ended) {
      step.End = true;
      return step;
    }
    // No size is looked at first: the reads bring the file as it stands, a
    // block that comes short ending where the file ends. Read on until the
    // block is full or the system says the end: a network file system may
    // give fewer bytes than asked before the end.
    const size_t records = at < blocks.OneByOneUntil ? 1 : HeaderBlockRecords;
    blocks.Buffer.resize(records * HeaderSize);
    size_t got = 0;
    IoStatus status = ReadBytesAt(file, at * static_cast<int64_t>(HeaderSize), blocks.Buffer.data(),
                                  blocks.Buffer.size(), got);
    if (HeldByAnotherProgram(status) && records > 1) {
      // One locked record fails the whole block (Windows' locks are
      // mandatory): which one it is, only reads of one record tell.
      blocks.OneByOneUntil = at + static_cast<int64_t>(records);
      blocks.Buffer.resize(HeaderSize);
      status = ReadBytesAt(file, at * static_cast<int64_t>(HeaderSize), blocks.Buffer.data(), HeaderSize, got);
    }
    if (status.Result != IoOk) {
      // The walk goes on after it.
      StartHeaderBlocks(blocks, at + 1, true);
      step.Status = status;
      step.Index = at;
      return step;
    }
    blocks.Count = got / HeaderSize;
    blocks.EndSeen = got < blocks.Buffer.size() && at + static_cast<int64_t>(records) >= blocks.OneByOneUntil;
    // Trailing bytes that do not fill a record are no record.
    if (blocks.Count == 0) {
      step.End = true;
      return step;
    }
  }
  const uint8_t* status = blocks.Buffer.data() + blocks.Next * HeaderSize + StatusFlagsOffset;
  size_t i = blocks.Next;
  // Sixteen records at a time up to the group that holds one that waits:
  // most blocks hold none, and the walk costs about what reading them costs.
  constexpr size_t Group = 16;
  const auto at = [&status](size_t k) { return status[k * HeaderSize]; };
  for (; offers && i + Group <= blocks.Count; i += Group, status += Group * HeaderSize) {
    const uint8_t first = at(0) | at(1) | at(2) | at(3) | at(4) | at(5) | at(6) | at(7);
    const uint8_t second = at(8) | at(9) | at(10) | at(11) | at(12) | at(13) | at(14) | at(15);
    if (((first | second) & StatusUnv) != 0) break;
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
  return got == 1 ? IoSuccess : IoStatus{.Result = IoShortRead, .SysError = 0, .Drive = 0};
}

}  // namespace quor
