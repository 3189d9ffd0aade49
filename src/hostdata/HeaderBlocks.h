// A base's header file read ahead in large blocks and walked in memory, so
// that the scan costs about what reading the file costs. What was read ahead
// is only a guide: a record about to be offered is read again on its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostdata/MessageStore.h"
#include "platform/SharedFiles.h"

namespace quor {

// Records per block: about 128 KiB, whole records only.
constexpr size_t HeaderBlockRecords = 402;

struct HeaderBlocks {
  std::vector<uint8_t> Buffer;
  int64_t First;  // record number (from 0) of the block's first record
  size_t Count;   // whole records in the block
  size_t Next;    // the next of them to walk
};

// One step of the walk: the records from where it stood up to the first that
// waits for validation, or to the end of the block.
struct HeaderStep {
  bool End;           // no whole record left at the file's size as it is now
  bool Offer;         // Index waits for validation, as the block has it
  IoStatus Status;    // IoOk, or why the record at Index could not be read: 100
                      // when the file had become shorter; the walk goes on after it
  int64_t Index;      // record number (from 0) of the offer or the failed read
};

// Drops whatever was read ahead: the walk reads from the file at `record`.
void StartHeaderBlocks(HeaderBlocks& blocks, int64_t record);
// The next step. The file's size is looked at again whenever the block is
// used up, so records appended meanwhile are walked in the same pass. With
// `offers` false no record is offered: the walk goes through whole blocks.
HeaderStep NextHeaders(HeaderBlocks& blocks, const DosFile& file, bool offers);
// One record read again as it is on disk now, with one read.
IoStatus ReadHeaderAt(const DosFile& file, int64_t index, MessageHeader& header);

}  // namespace quor
