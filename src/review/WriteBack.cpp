// The write-back's protocol: open for update, lock, read again, identity,
// toggled bits, sync, unlock, close; the search for a message the board
// moved; and the file at the header file's path, looked at after the lock
// and after the write.
#include "review/WriteBack.h"

#include "review/Startup.h"

namespace quor {

namespace {

// A message that moves again between the search and its lock is looked for
// anew, but not for ever.
constexpr int SearchAttempts = 3;
// The board renaming another file over the header file while the write
// waits, or just after it: looked at again this often before the write
// gives up, as after a lock held too long.
constexpr int ReplacedRounds = 8;

uint32_t RecordOffset(int64_t index) {
  return static_cast<uint32_t>(index * static_cast<int64_t>(HeaderSize));
}

IoStatus Failure(uint16_t result) {
  return {result, 0, 0};
}

enum class Applied : uint8_t { Done, NotThere, Replaced, Failed, Broken };

struct ApplyStep {
  Applied Outcome;
  IoStatus Io;       // Failed: the step's outcome
  uint8_t Status;    // Done, and Failed once written: the status byte written
  bool Written;      // Failed: the byte was written before the step failed
};

// The record's lock, tried again while another process holds it.
ApplyStep LockRecord(const DosFile& file, int64_t index, WaitFn wait) {
  IoStatus status = LockRegion(file, LockOp, RecordOffset(index), HeaderSize);
  for (bool first = true; status.Result == IoLockViolation; first = false) {
    const WaitTurn turn = wait(WaitCause::RecordLocked, index, first);
    if (turn == WaitTurn::Broken) return {Applied::Broken, IoSuccess, 0, false};
    if (turn == WaitTurn::Over) break;
    status = LockRegion(file, LockOp, RecordOffset(index), HeaderSize);
  }
  if (status.Result != IoOk) return {Applied::Failed, status, 0, false};
  return {Applied::Done, IoSuccess, 0, false};
}

// Under the record's lock: the handle must hold the file now at the path,
// the record there must still be the offered message; then the toggled bits
// go over the status byte as it is now, made durable before the lock goes.
ApplyStep ApplyAt(const DosFile& file, int64_t index, const Decision& decision, WaitFn wait) {
  if (!HeaderLockable(index)) return {Applied::NotThere, IoSuccess, 0, false};
  ApplyStep step = LockRecord(file, index, wait);
  if (step.Outcome != Applied::Done) return step;

  MessageHeader now{};
  size_t got = 0;
  if (!SameFile(IdentityOf(file), IdentityAtPath(file.HostPath))) {
    // Another file took the path meanwhile: this one is no longer the board's.
    step = {Applied::Replaced, IoSuccess, 0, false};
  } else if (IoStatus read = ReadBytesAt(file, RecordOffset(index), now.Bytes.data(), HeaderSize, got);
             read.Result != IoOk) {
    step = {Applied::Failed, read, 0, false};
  } else if (got < HeaderSize || !SameMessage(now, decision.Offered)) {
    step = {Applied::NotThere, IoSuccess, 0, false};
  } else {
    step.Status =
        static_cast<uint8_t>((StatusFlags(now) & ~decision.Toggled) | (decision.FlagsLeft & decision.Toggled));
    const int64_t at = static_cast<int64_t>(RecordOffset(index)) + StatusFlagsOffset;
    IoStatus status = WriteBytesAt(file, at, &step.Status, 1);
    if (status.Result != IoOk) {
      step = {Applied::Failed, status, 0, false};
    } else if (status = SyncFile(file); status.Result != IoOk) {
      // Every node reads the byte already; only the disk has not said so.
      step = {Applied::Failed, status, step.Status, true};
    }
  }
  LockRegion(file, UnlockOp, RecordOffset(index), HeaderSize);
  return step;
}

// The decision applied in one open header file: at the offered record, else
// at the nearest record that holds the message. `found` tells where it went.
ApplyStep ApplyInFile(const DosFile& file, int64_t index, const Decision& decision, WaitFn wait, int64_t& found,
                      bool& relaid) {
  found = index;
  ApplyStep step = ApplyAt(file, index, decision, wait);
  if (step.Outcome == Applied::NotThere) relaid = true;
  for (int attempt = 0; step.Outcome == Applied::NotThere && attempt < SearchAttempts; ++attempt) {
    IoStatus status = IoSuccess;
    found = FindNearestMessage(file, decision.Offered, index, status);
    if (status.Result != IoOk) return {Applied::Failed, status, 0, false};
    // Found where no lock can name it, it cannot be written there: gone.
    if (found < 0 || !HeaderLockable(found)) {
      found = index;
      break;
    }
    step = ApplyAt(file, found, decision, wait);
  }
  return step;
}

}  // namespace

IoStatus OpenHeaderFile(DosFile& file, const std::string& path, uint32_t recordSize, OpenFor access,
                        int64_t index, WaitFn wait, bool& broken) {
  broken = false;
  IoStatus status = OpenFile(file, path, recordSize, access);
  for (bool first = true; status.Result == IoFileNotFound; first = false) {
    const WaitTurn turn = wait(WaitCause::FileMissing, index, first);
    broken = turn == WaitTurn::Broken;
    if (turn != WaitTurn::Again) break;
    status = OpenFile(file, path, recordSize, access);
  }
  return status;
}

WriteBackResult WriteBack(const std::string& path, int64_t index, const Decision& decision, WaitFn wait) {
  WriteBackResult result{Landed::Gone, index, 0, IoSuccess, false, false, false};
  for (int round = 0; round < ReplacedRounds; ++round) {
    DosFile file;
    bool broken = false;
    const IoStatus opened = OpenHeaderFile(file, path, 1, OpenFor::Update, index, wait, broken);
    if (broken) return {Landed::Broken, index, 0, IoSuccess, false, false, result.Relaid};
    if (opened.Result != IoOk) return {Landed::Failed, index, 0, opened, false, false, result.Relaid};

    int64_t found = index;
    const ApplyStep step = ApplyInFile(file, index, decision, wait, found, result.Relaid);
    const FileIdentity written = IdentityOf(file);
    const IoStatus closed = CloseFile(file);
    switch (step.Outcome) {
      case Applied::Broken: return {Landed::Broken, index, 0, IoSuccess, false, false, result.Relaid};
      case Applied::Failed:
        return {Landed::Failed, index, step.Status, step.Io, step.Written, step.Written, result.Relaid};
      case Applied::Replaced:
        result.Relaid = true;
        continue;
      case Applied::Done:
        result = {found == index ? Landed::Here : Landed::Moved, found, step.Status, IoSuccess, true, false,
                  result.Relaid};
        break;
      case Applied::NotThere: result = {Landed::Gone, index, 0, IoSuccess, false, false, result.Relaid}; break;
    }
    // Made durable, so the close has nothing left to lose; a failure there
    // is told all the same.
    if (closed.Result != IoOk && result.Written) {
      return {Landed::Failed, index, step.Status, closed, true, false, result.Relaid};
    }
    // The board's pack may have copied the base after the lock's check: the
    // decision goes to the message in the file now at the path too (bits
    // set again change nothing where they already hold).
    if (SameFile(written, IdentityAtPath(file.HostPath))) return result;
    result.Relaid = true;
  }
  return {Landed::Failed, index, 0, Failure(IoLockViolation), false, false, true};
}

std::string SaveRefusal(const std::string& path, std::string& hostPath) {
  DosFile file;
  const IoStatus status = OpenFile(file, path, 1, OpenFor::Update);
  hostPath = file.HostPath.empty() ? path : file.HostPath;
  if (IsOpen(file)) CloseFile(file);
  if (status.Result == IoOk || status.Result == IoFileNotFound) return {};
  return "Decisions can't be saved: " + FailureReason(status.Result, status.SysError) + ": ";
}

LocatedMessage LocateMessage(const std::string& path, int64_t index, const MessageHeader& offered, WaitFn wait) {
  LocatedMessage located{Landed::Gone, index, offered, IoSuccess};
  DosFile file;
  bool broken = false;
  located.Io = OpenHeaderFile(file, path, HeaderSize, OpenFor::Reading, index, wait, broken);
  if (broken) located.Outcome = Landed::Broken;
  if (located.Io.Result != IoOk || broken) {
    if (!broken) located.Outcome = Landed::Failed;
    return located;
  }
  size_t got = 0;
  located.Io = ReadRecordsAt(file, index, located.Header.Bytes.data(), 1, got);
  if (located.Io.Result == IoOk && got == 1 && SameMessage(located.Header, offered)) {
    located.Outcome = Landed::Here;
  } else if (located.Io.Result == IoOk) {
    const int64_t found = FindNearestMessage(file, offered, index, located.Io);
    if (found >= 0) {
      located.Io = ReadRecordsAt(file, found, located.Header.Bytes.data(), 1, got);
      if (located.Io.Result == IoOk && got == 1) located = {Landed::Moved, found, located.Header, IoSuccess};
    }
  }
  if (located.Io.Result != IoOk) located.Outcome = Landed::Failed;
  CloseFile(file);
  return located;
}

}  // namespace quor
