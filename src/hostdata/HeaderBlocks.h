// A base's header file read ahead in large blocks and walked in memory, so
// that the scan costs about what reading the file costs. What was read ahead
// is only a guide: a record about to be offered is read again on its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "hostdata/MessageStore.h"
#include "platform/SharedFiles.h"

namespace quor {

// Bytes per read: every read but a walk's first ends at a multiple of this
// in the file, into memory aligned as the file's pages are, so that a read
// copies whole pages of the page cache as `cat` does. The part of a record
// that a read ends in is carried over to the next.
constexpr size_t HeaderBlockBytes = 128 * 1024;
// About the records of one block.
constexpr size_t HeaderBlockRecords = HeaderBlockBytes / HeaderSize;

// The block's room: data() is where record First begins, the others
// following it.
struct HeaderBlockBuffer {
  std::unique_ptr<uint8_t[]> Room;  // made at the first read, never cleared
  size_t Start = 0;                 // record First's place in the page-aligned room
  const uint8_t* data() const;
};

struct HeaderBlocks {
  HeaderBlockBuffer Buffer;
  int64_t First;  // record number (from 0) of the block's first record
  size_t Count;   // whole records in the block
  size_t Next;    // the next of them to walk
  bool EndSeen;   // the block's read came short: the file ended with it then
  // The file's bytes from record First on are held up to here: those past
  // the last whole record begin the next one.
  int64_t HeldTo;
  // Records before this one are read one at a time: a block read failed
  // for another program's lock or open, which names no record, so that the
  // record it is for is found and the rest read on.
  int64_t OneByOneUntil;
  // Reads of the file made, ever (no start resets it): a walk tells by it
  // whether what it walked came from one read.
  uint64_t Reads;
};

// One step of the walk: the records from where it stood up to the first that
// waits for validation, or to the end of the block.
struct HeaderStep {
  bool End;           // no whole record left in the file as it was last read
  bool Offer;         // Index waits for validation, as the block has it
  IoStatus Status;    // IoOk, or why the record at Index could not be read;
                      // the walk goes on after it
  int64_t Index;      // record number (from 0) of the offer or the failed read
};

// Drops whatever was read ahead: the walk reads from the file at `record`.
// `oneByOne` keeps reading a record at a time where a block read failed.
void StartHeaderBlocks(HeaderBlocks& blocks, int64_t record, bool oneByOne = false);
// Another program's lock or open in the way of a read (not a fault of the
// disk): waited for, and the record passed over if it lasts.
bool HeldByAnotherProgram(const IoStatus& status);
// The next step. A block that came short ends the walk when it is used up,
// unless it offered a record meanwhile: the file is then read on from there,
// so records appended while an offer was made are walked in the same pass.
// With `offers` false no record is offered: the walk goes through whole
// blocks.
HeaderStep NextHeaders(HeaderBlocks& blocks, const DosFile& file, bool offers);
// One record read again as it is on disk now, with one read.
IoStatus ReadHeaderAt(const DosFile& file, int64_t index, MessageHeader& header);

}  // namespace quor
