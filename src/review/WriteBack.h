// The write-back of one decision beside the board's other nodes, and the
// message found again on disk: the board's pack waited out, the record's
// lock, the message where it stands now (its fields, its text and its
// waiting state), the toggled bits written, made durable and read back, and
// the header file at its path checked. Draws nothing: what it must tell
// while it waits, it hands to the function it is given.
#pragma once
#include <cstdint>
#include <string>

#include "hostdata/MessageStore.h"
#include "platform/SharedFiles.h"

namespace quor {

// What a wait is for.
enum class WaitCause : uint8_t {
  RecordLocked,   // another program holds the record's lock, or has the file open denying us
  BaseRewritten,  // the board's pack: its copies stand beside the base's files, or the
                  // header file is gone from its path between its renames
  Settle,         // a file missing or shorter than before: one short pause, then a look again
};
// How a wait goes on: try again, its time is up, the operator gave it up
// (Esc), or a break ends the run at once.
enum class WaitTurn : uint8_t { Again, Over, Stopped, Broken };
// Told once per retry while something is waited for, `first` on the first
// turn of each wait (its time counted from then); it lets the retry
// interval pass before it answers.
using WaitFn = WaitTurn (*)(WaitCause cause, int64_t index, bool first);

// A base's two files as the program builds their paths.
struct BaseFiles {
  std::string HeaderPath;
  std::string TextPath;
};
BaseFiles FilesOfBase(const HostConfigRecord& config, const MessageBaseRecord& base);

// The board's pack announces itself: its copies STEM.HD2 and STEM.DA1 (any
// case) stand in the message directory until its renames.
struct PackLook {
  bool Standing;
  FileIdentity HeaderCopy;  // STEM.HD2 as it stands
  FileIdentity TextCopy;    // STEM.DA1
};
PackLook LookForPack(const BaseFiles& files);
// How a wait for the pack ended: none stood, it ended, its copies stood
// unchanged for the whole wait (its renames failed: what is written now may
// be lost to a later pack), Esc, a break.
enum class PackWait : uint8_t { None, Ended, Stale, Stopped, Broken };
PackWait AwaitPackEnd(const BaseFiles& files, int64_t index, WaitFn wait);

// One decision to write: the offered message and the bits the operator
// toggled with the values left for them.
struct Decision {
  MessageIdentity Identity;  // its digest taken at the offer
  uint8_t OfferedFlags;      // the status byte as offered
  uint8_t Toggled;
  uint8_t FlagsLeft;
};

// A record is the offered message when its five fields are the identity's,
// it still waits as it did when offered, and its own text has the digest
// (read only when the fields agree).
bool IsOfferedMessage(const MessageHeader& record, const MessageIdentity& identity, uint8_t offeredFlags,
                      const std::string& textPath);
// The decision's bits as the operator left them.
bool DecisionHolds(const MessageHeader& record, const Decision& decision);

enum class Landed : uint8_t {
  Here,     // at the offered record
  Moved,    // on the same message at another record
  Gone,     // no record is the message now: nothing written
  Failed,   // a step failed: Io tells which
  Stopped,  // the operator gave up a wait (S only)
  Broken,   // a break ended the run while it waited
};

struct WriteBackResult {
  Landed Outcome;
  int64_t Index;     // Here, Moved: where the message stands; else where it was offered
  uint8_t StatusByte;  // the status byte written, where Written
  IoStatus Io;       // Failed: the step that failed
  bool Written = false;      // the byte is in the file at the header file's path
  bool Unconfirmed = false;  // Written, but making it durable failed
  bool Relaid = false;       // the offered record held another message, or another file
                             // took the path: the base's records may stand anywhere now
  bool MayBeLost = false;    // written while a pack's copies stood still beside the file
  // The header file's looks just before Quor's write and after its sync:
  // what Quor itself changed of it lies between them.
  FileIdentity LookBefore = {};
  FileIdentity LookAfter = {};
};

// Writes the decision onto the message that was offered at record `index`
// of the base's header file (DOS or host paths), wherever the board has
// put it meanwhile: the record there is compared first under its lock, then
// the nearest record that is the message is taken. While the board packs
// the base, it waits, and a pack begun while it wrote has the decision
// applied in the new file.
WriteBackResult WriteBack(const BaseFiles& files, int64_t index, const Decision& decision, WaitFn wait);

// The offered message as it is on disk now, found as the write-back finds
// it, without a lock: Here or Moved with its record, Gone, Failed, Stopped,
// Broken.
struct LocatedMessage {
  Landed Outcome;
  int64_t Index;
  MessageHeader Header;
  IoStatus Io;
};
LocatedMessage LocateMessage(const BaseFiles& files, int64_t index, const MessageIdentity& identity,
                             uint8_t offeredFlags, WaitFn wait);

// Whether decisions on the base whose header file is at `path` can be
// saved, found by opening it for update (nothing is written): "" when they
// can, else "Decisions can't be saved: REASON: ", with the Linux path tried
// in `hostPath`. A file missing for a moment is no refusal: the write-back
// waits for it.
std::string SaveRefusal(const std::string& path, std::string& hostPath);
// The refusal's words for an open's outcome; "" for none.
std::string RefusalWords(const IoStatus& status);

// Opens the base's header file: a sharing violation is waited for as a
// lock; a file missing with the pack's copies beside it is waited for while
// they stand, and one missing without them that `wasThere` before is looked
// for again after a pause. `end`: Again when the open was tried to its end,
// else how the wait ended it (Stopped, Broken).
IoStatus OpenHeaderFile(DosFile& file, const BaseFiles& files, uint32_t recordSize, OpenFor access, int64_t index,
                        bool wasThere, WaitFn wait, WaitTurn& end);

}  // namespace quor
