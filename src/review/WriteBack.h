// The write-back of one decision beside the board's other nodes, and the
// message found again on disk: the record's lock, the message where it
// stands now, the toggled bits written and made durable, and the header
// file at its path checked. Draws nothing: what it must tell while it
// waits for another program, it hands to the function it is given.
#pragma once
#include <cstdint>
#include <string>

#include "hostdata/MessageStore.h"
#include "platform/SharedFiles.h"

namespace quor {

// What a wait is for.
enum class WaitCause : uint8_t {
  RecordLocked,  // another program holds the record's lock
  FileMissing,   // the header file is gone from its path (a pack between its renames)
};
// How a wait goes on: try again, give up (its time is up, or the operator
// stopped it), or end the run at once (a break).
enum class WaitTurn : uint8_t { Again, Over, Broken };
// Told once per retry while something is waited for, `first` on the first
// turn of each wait; it lets the retry interval pass before it answers.
using WaitFn = WaitTurn (*)(WaitCause cause, int64_t index, bool first);

// One decision to write: the offered record as it was read, and the bits the
// operator toggled with the values left for them.
struct Decision {
  MessageHeader Offered;
  uint8_t Toggled;
  uint8_t FlagsLeft;
};

enum class Landed : uint8_t {
  Here,    // at the offered record
  Moved,   // on the same message at another record
  Gone,    // the message is no longer in the base: nothing written
  Failed,  // a step failed: Io tells which
  Broken,  // a break ended the run while it waited
};

struct WriteBackResult {
  Landed Outcome;
  int64_t Index;     // Here, Moved: where the message stands; else where it was offered
  uint8_t Status;    // the status byte written, where Written
  IoStatus Io;       // Failed: the step that failed
  bool Written;      // the byte is in the file at the header file's path
  bool Unconfirmed;  // Written, but making it durable failed
  bool Relaid;       // the offered record held another message, or another file
                     // took the path: the base's records may stand anywhere now
};

// Writes the decision onto the message that was offered at record `index`
// of the header file at `path` (a DOS or host path), wherever the board has
// put it meanwhile: the record there is compared first under its lock, then
// the nearest record with the message's identity is taken.
WriteBackResult WriteBack(const std::string& path, int64_t index, const Decision& decision, WaitFn wait);

// The offered message as it is on disk now, found as the write-back finds
// it, without a lock: Here or Moved with its record, Gone, Failed, Broken.
struct LocatedMessage {
  Landed Outcome;
  int64_t Index;
  MessageHeader Header;
  IoStatus Io;
};
LocatedMessage LocateMessage(const std::string& path, int64_t index, const MessageHeader& offered, WaitFn wait);

// Whether decisions on the base whose header file is at `path` can be
// saved, found by opening it for update (nothing is written): "" when they
// can, else "Decisions can't be saved: REASON: ", with the Linux path tried
// in `hostPath`. A file missing for a moment is no refusal: the write-back
// waits for it.
std::string SaveRefusal(const std::string& path, std::string& hostPath);

// Opens the header file at `path`, waiting while it is missing though it was
// there before; `broken` tells that a break ended the wait.
IoStatus OpenHeaderFile(DosFile& file, const std::string& path, uint32_t recordSize, OpenFor access,
                        int64_t index, WaitFn wait, bool& broken);

}  // namespace quor
