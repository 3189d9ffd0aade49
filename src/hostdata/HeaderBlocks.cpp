// The header file's read-ahead: a block of whole records at a time.
#include "hostdata/HeaderBlocks.h"

#include <algorithm>

namespace quor {

void StartHeaderBlocks(HeaderBlocks& blocks, int64_t record) {
  blocks.First = record;
  blocks.Count = 0;
  blocks.Next = 0;
}

HeaderStep NextHeaders(HeaderBlocks& blocks, const DosFile& file, bool offers) {
  HeaderStep step{};
  if (blocks.Next >= blocks.Count) {
    const int64_t at = blocks.First + static_cast<int64_t>(blocks.Count);
    const int64_t size = FileSizeRecords(file);
    if (!IsOpen(file) || size <= at) {
      StartHeaderBlocks(blocks, at);
      step.End = true;
      return step;
    }
    const size_t records = static_cast<size_t>(std::min<int64_t>(size - at, HeaderBlockRecords));
    blocks.Buffer.resize(HeaderBlockRecords * HeaderSize);
    size_t got = 0;
    const IoStatus status = ReadRecordsAt(file, at, blocks.Buffer.data(), records, got);
    StartHeaderBlocks(blocks, at);
    blocks.Count = status.Result == IoOk ? got : 0;
    if (blocks.Count == 0) {
      // Not a whole record after all (the file shrank, or the read failed):
      // the walk goes on after it.
      StartHeaderBlocks(blocks, at + 1);
      step.Status = status.Result != IoOk ? status : IoStatus{IoShortRead, 0, 0};
      step.Index = at;
      return step;
    }
  }
  const uint8_t* status = blocks.Buffer.data() + blocks.Next * HeaderSize + StatusFlagsOffset;
  for (size_t i = blocks.Next; offers && i < blocks.Count; ++i, status += HeaderSize) {
    if ((*status & StatusUnv) != 0) {
      blocks.Next = i + 1;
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
