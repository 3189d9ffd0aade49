// The header file's read-ahead: a block of about 128 KiB at a time, whole
// records walked, the part of one that a read ends in carried over.
#include "hostdata/HeaderBlocks.h"

#include <cstring>

namespace quor {

namespace {

constexpr size_t PageBytes = 4096;
// Room before the block for the part of a record carried over.
constexpr size_t LeadBytes = PageBytes;
static_assert(LeadBytes >= HeaderSize && HeaderBlockBytes % PageBytes == 0);

// The room, page-aligned: the lead, then the block. Made without clearing
// it, so that only the pages a read fills are ever touched.
uint8_t* AlignedRoom(const HeaderBlockBuffer& buffer) {
  uint8_t* room = buffer.Room.get();
  const auto at = reinterpret_cast<uintptr_t>(room);
  return room + (PageBytes - at % PageBytes) % PageBytes;
}

uint8_t* MadeRoom(HeaderBlockBuffer& buffer) {
  if (!buffer.Room) buffer.Room.reset(new uint8_t[PageBytes + LeadBytes + HeaderBlockBytes]);
  return AlignedRoom(buffer);
}

}  // namespace

const uint8_t* HeaderBlockBuffer::data() const {
  return Room ? AlignedRoom(*this) + Start : nullptr;
}

void StartHeaderBlocks(HeaderBlocks& blocks, int64_t record, bool oneByOne) {
  blocks.First = record;
  blocks.Count = 0;
  blocks.Next = 0;
  blocks.EndSeen = false;
  blocks.HeldTo = record * static_cast<int64_t>(HeaderSize);
  blocks.Buffer.Start = LeadBytes;
  if (!oneByOne) blocks.OneByOneUntil = 0;
}

bool HeldByAnotherProgram(const IoStatus& status) {
  return status.Result == IoLockViolation || status.Result == IoSharingViolation;
}

HeaderStep NextHeaders(HeaderBlocks& blocks, const DosFile& file, bool offers) {
  HeaderStep step{};
  while (blocks.Next >= blocks.Count) {
    const int64_t at = blocks.First + static_cast<int64_t>(blocks.Count);
    const int64_t atByte = at * static_cast<int64_t>(HeaderSize);
    if (!IsOpen(file) || blocks.EndSeen) {
      StartHeaderBlocks(blocks, at, true);
      step.End = true;
      return step;
    }
    uint8_t* room = MadeRoom(blocks.Buffer);
    // No size is looked at first: the reads bring the file as it stands, a
    // read that comes short ending where the file ends. Read on until the
    // block is full or the system says the end: a network file system may
    // give fewer bytes than asked before the end.
    const bool oneByOne = at < blocks.OneByOneUntil;
    size_t carried = oneByOne ? 0 : static_cast<size_t>(blocks.HeldTo - atByte);
    int64_t from = atByte + static_cast<int64_t>(carried);
    size_t length = HeaderSize;
    size_t into = LeadBytes;
    if (!oneByOne) {
      length = HeaderBlockBytes - static_cast<size_t>(from % static_cast<int64_t>(HeaderBlockBytes));
      into = LeadBytes + static_cast<size_t>(from % static_cast<int64_t>(PageBytes));
      std::memmove(room + into - carried, room + blocks.Buffer.Start + blocks.Count * HeaderSize, carried);
    }
    size_t got = 0;
    ++blocks.Reads;
    IoStatus status = ReadBytesAt(file, from, room + into, length, got);
    if (HeldByAnotherProgram(status) && !oneByOne) {
      // One locked record fails the whole read (Windows' locks are
      // mandatory): which one it is, only reads of one record tell.
      blocks.OneByOneUntil = (from + static_cast<int64_t>(length + HeaderSize - 1)) / static_cast<int64_t>(HeaderSize);
      carried = 0;
      from = atByte;
      length = HeaderSize;
      into = LeadBytes;
      ++blocks.Reads;
      status = ReadBytesAt(file, from, room + into, length, got);
    }
    if (status.Result != IoOk) {
      // The walk goes on after it.
      StartHeaderBlocks(blocks, at + 1, true);
      step.Status = status;
      step.Index = at;
      return step;
    }
    const size_t held = carried + got;
    blocks.First = at;
    blocks.Count = held / HeaderSize;
    blocks.Next = 0;
    blocks.Buffer.Start = into - carried;
    blocks.EndSeen = got < length;
    // Trailing bytes that do not fill a record are no record; after the
    // file's end they are read again whole, should the walk go on.
    blocks.HeldTo = blocks.EndSeen ? atByte + static_cast<int64_t>(blocks.Count * HeaderSize)
                                   : from + static_cast<int64_t>(got);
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
