// The write-back's protocol: the pack waited out, open for update, lock,
// read again, the message's identity with its text and waiting state,
// toggled bits, sync, read back, unlock, close; the search for a message
// the board moved; and the file at the header file's path, looked at after
// the lock and after the write.
#include "review/WriteBack.h"

#include "platform/DosPaths.h"
#include "review/FailureWords.h"

namespace quor {

namespace {

// A message that moves again between the search and its lock is looked for
// anew, but not for ever.
constexpr int SearchAttempts = 3;
// The board renaming another file over the header file, or packing the base,
// while the write waits or just after it: looked at again this often before
// the write gives up, as after a lock held too long.
constexpr int ReplacedRounds = 8;
// A byte read back as another than written (a node's whole-record write in
// between) is written again this often under the same lock.
constexpr int ReadBackAttempts = 3;

uint32_t RecordOffset(int64_t index) {
  return static_cast<uint32_t>(index * static_cast<int64_t>(HeaderSize));
}

IoStatus Failure(uint16_t result) {
  return {.Result = result, .SysError = 0, .Drive = 0};
}

// STEM.EXT with the pack's extension instead.
std::string Sibling(const std::string& path, const char* extension) {
  const size_t dot = path.rfind('.');
  if (path.empty() || dot == std::string::npos) return {};
  return path.substr(0, dot + 1) + extension;
}

FileIdentity CopyAt(const std::string& path) {
  if (path.empty()) return FileIdentity{};
  const ResolvedPath resolved = ResolvePath(path);
  if (resolved.IoResult != IoOk || !resolved.Exists) return FileIdentity{};
  return IdentityAtPath(resolved.HostPath);
}

bool SameCopies(const PackLook& a, const PackLook& b) {
  const auto same = [](const FileIdentity& x, const FileIdentity& y) {
    return x.Exists == y.Exists && (!x.Exists || (SameFile(x, y) && x.Size == y.Size && x.ModifiedNs == y.ModifiedNs));
  };
  return same(a.HeaderCopy, b.HeaderCopy) && same(a.TextCopy, b.TextCopy);
}

enum class Applied : uint8_t { Done, NotThere, Replaced, Failed, Broken };

struct ApplyStep {
  Applied Outcome;
  IoStatus Io;     // Failed: the step's outcome
  uint8_t StatusByte = 0;  // Done, and Failed once written: the status byte written
  bool Written = false;  // the byte went into the file
  bool Unconfirmed = false;
  FileIdentity Before = {};
  FileIdentity After = {};
};

// The record's lock, tried again while another process holds it.
ApplyStep LockRecord(const DosFile& file, int64_t index, WaitFn wait) {
  IoStatus status = LockRegion(file, LockOp, RecordOffset(index), HeaderSize);
  for (bool first = true; status.Result == IoLockViolation; first = false) {
    const WaitTurn turn = wait(WaitCause::RecordLocked, index, first);
    if (turn == WaitTurn::Broken) return {.Outcome = Applied::Broken, .Io = IoSuccess};
    if (turn != WaitTurn::Again) break;
    status = LockRegion(file, LockOp, RecordOffset(index), HeaderSize);
  }
  if (status.Result != IoOk) return {.Outcome = Applied::Failed, .Io = status};
  return {.Outcome = Applied::Done, .Io = IoSuccess};
}

// Under the record's lock: the handle must hold the file now at the path,
// the record there must still be the offered message (or, once the decision
// was written elsewhere in this write-back, hold it already); then the
// toggled bits go over the status byte as it is now, made durable and read
// back before the lock goes.
ApplyStep ApplyAt(const DosFile& file, int64_t index, const Decision& decision, const std::string& textPath,
                  bool holdingWillDo, WaitFn wait) {
  if (!HeaderLockable(index)) return {.Outcome = Applied::NotThere, .Io = IoSuccess};
  ApplyStep step = LockRecord(file, index, wait);
  if (step.Outcome != Applied::Done) return step;

  for (int attempt = 0; attempt < ReadBackAttempts; ++attempt) {
    MessageHeader now{};
    size_t got = 0;
    if (!SameFile(IdentityOf(file), IdentityAtPath(file.HostPath))) {
      // Another file took the path meanwhile: this one is no longer the board's.
      step.Outcome = Applied::Replaced;
      break;
    }
    if (IoStatus read = ReadBytesAt(file, RecordOffset(index), now.Bytes.data(), HeaderSize, got);
        read.Result != IoOk) {
      step = {.Outcome = Applied::Failed, .Io = read, .StatusByte = step.StatusByte, .Written = step.Written};
      break;
    }
    const bool holds = got == HeaderSize && DecisionHolds(now, decision);
    const bool offered =
        got == HeaderSize && IsOfferedMessage(now, decision.Identity, decision.OfferedFlags, textPath);
    const bool holdsHere = holds && (step.Written || holdingWillDo) && SameFields(now, decision.Identity) &&
                           ReadTextDigest(textPath, now).Digest == decision.Identity.TextDigest;
    if (holdsHere) {
      step.Outcome = Applied::Done;
      step.StatusByte = StatusFlags(now);
      step.Written = true;
      break;
    }
    if (!offered) {
      // Written and then overwritten with the message's waiting copy is
      // caught above; anything else is no longer the message.
      step.Outcome = step.Written ? Applied::Done : Applied::NotThere;
      break;
    }
    const uint8_t status =
        static_cast<uint8_t>((StatusFlags(now) & ~decision.Toggled) | (decision.FlagsLeft & decision.Toggled));
    const int64_t at = static_cast<int64_t>(RecordOffset(index)) + StatusFlagsOffset;
    step.Before = IdentityOf(file);
    if (IoStatus wrote = WriteBytesAt(file, at, &status, 1); wrote.Result != IoOk) {
      step = {.Outcome = Applied::Failed, .Io = wrote, .StatusByte = step.StatusByte, .Written = step.Written};
      break;
    }
    step.Written = true;
    step.StatusByte = status;
    if (IoStatus synced = SyncFile(file); synced.Result != IoOk) {
      // Every node reads the byte already; only the disk has not said so.
      step = {.Outcome = Applied::Failed, .Io = synced, .StatusByte = status, .Written = true, .Unconfirmed = true};
      break;
    }
    step.After = IdentityOf(file);
    // Read back: a node's whole-record write of its older copy may have
    // come between the write and now.
    uint8_t back = 0;
    size_t gotBack = 0;
    if (IoStatus reread = ReadBytesAt(file, at, &back, 1, gotBack); reread.Result != IoOk) {
      step = {.Outcome = Applied::Failed, .Io = reread, .StatusByte = status, .Written = true};
      break;
    }
    step.Outcome = Applied::Done;
    if (gotBack == 1 && back == status) break;
  }
  LockRegion(file, UnlockOp, RecordOffset(index), HeaderSize);
  return step;
}

// The decision applied in one open header file: at the offered record, else
// at the nearest record that is the message. `found` tells where it went.
ApplyStep ApplyInFile(const DosFile& file, int64_t index, const Decision& decision, const std::string& textPath,
                      bool holdingWillDo, WaitFn wait, int64_t& found, bool& relaid) {
  found = index;
  ApplyStep step = ApplyAt(file, index, decision, textPath, holdingWillDo, wait);
  if (step.Outcome == Applied::NotThere) relaid = true;
  for (int attempt = 0; step.Outcome == Applied::NotThere && attempt < SearchAttempts; ++attempt) {
    IoStatus status = IoSuccess;
    found = FindNearestRecord(file, index, [&](int64_t, const MessageHeader& record) {
      if (!SameFields(record, decision.Identity)) return false;
      if (!IsOfferedMessage(record, decision.Identity, decision.OfferedFlags, textPath) &&
          !(holdingWillDo && DecisionHolds(record, decision))) {
        return false;
      }
      return ReadTextDigest(textPath, record).Digest == decision.Identity.TextDigest;
    }, status);
    if (status.Result != IoOk) return {.Outcome = Applied::Failed, .Io = status};
    // Found where no lock can name it, it cannot be written there: gone.
    if (found < 0 || !HeaderLockable(found)) {
      found = index;
      break;
    }
    step = ApplyAt(file, found, decision, textPath, holdingWillDo, wait);
  }
  return step;
}

}  // namespace

BaseFiles FilesOfBase(const HostConfigRecord& config, const MessageBaseRecord& base) {
  return {.HeaderPath = BaseFilePath(config, base, ".HDR"), .TextPath = BaseFilePath(config, base, ".dat")};
}

PackLook LookForPack(const BaseFiles& files) {
  PackLook look{.Standing = false,
                .HeaderCopy = CopyAt(Sibling(files.HeaderPath, "HD2")),
                .TextCopy = CopyAt(Sibling(files.TextPath, "DA1"))};
  look.Standing = look.HeaderCopy.Exists || look.TextCopy.Exists;
  return look;
}

PackWait AwaitPackEnd(const BaseFiles& files, int64_t index, WaitFn wait) {
  PackLook look = LookForPack(files);
  if (!look.Standing) return PackWait::None;
  for (bool first = true; look.Standing;) {
    switch (wait(WaitCause::BaseRewritten, index, first)) {
      case WaitTurn::Again: break;
      case WaitTurn::Over: return PackWait::Stale;
      case WaitTurn::Stopped: return PackWait::Stopped;
      case WaitTurn::Broken: return PackWait::Broken;
    }
    const PackLook now = LookForPack(files);
    // A pack still copying is no pack that failed: its time starts again.
    first = !SameCopies(look, now);
    look = now;
  }
  return PackWait::Ended;
}

bool IsOfferedMessage(const MessageHeader& record, const MessageIdentity& identity, uint8_t offeredFlags,
                      const std::string& textPath) {
  if (!SameFields(record, identity)) return false;
  if ((StatusFlags(record) & StatusUnv) != (offeredFlags & StatusUnv)) return false;
  return ReadTextDigest(textPath, record).Digest == identity.TextDigest;
}

bool DecisionHolds(const MessageHeader& record, const Decision& decision) {
  return (StatusFlags(record) & decision.Toggled) == (decision.FlagsLeft & decision.Toggled);
}

IoStatus OpenHeaderFile(DosFile& file, const BaseFiles& files, uint32_t recordSize, OpenFor access, int64_t index,
                        bool wasThere, WaitFn wait, WaitTurn& end) {
  end = WaitTurn::Again;
  IoStatus status = OpenFile(file, files.HeaderPath, recordSize, access);
  bool settled = !wasThere;
  for (bool first = true;; first = false) {
    WaitCause cause = WaitCause::RecordLocked;
    if (status.Result == IoFileNotFound) {
      // Between the pack's renames, or missing for a moment.
      if (LookForPack(files).Standing) {
        cause = WaitCause::BaseRewritten;
      } else if (!settled) {
        settled = true;
        cause = WaitCause::Settle;
      } else {
        break;
      }
    } else if (status.Result != IoSharingViolation) {
      break;
    }
    const WaitTurn turn = wait(cause, index, first || cause == WaitCause::Settle);
    if (turn != WaitTurn::Again) {
      if (turn != WaitTurn::Over) end = turn;
      break;
    }
    status = OpenFile(file, files.HeaderPath, recordSize, access);
  }
  return status;
}

WriteBackResult WriteBack(const BaseFiles& files, int64_t index, const Decision& decision, WaitFn wait) {
  WriteBackResult result{.Outcome = Landed::Gone, .Index = index, .StatusByte = 0, .Io = IoSuccess};
  bool settled = false;
  bool stale = false;
  for (int round = 0; round < ReplacedRounds; ++round) {
    switch (AwaitPackEnd(files, index, wait)) {
      case PackWait::Broken: result.Outcome = Landed::Broken; return result;
      case PackWait::Stopped:
        // Given up: nothing more is written, and the review stops.
        result.Outcome = Landed::Failed;
        result.Io = Failure(IoSharingViolation);
        return result;
      case PackWait::Stale: stale = true; break;
      case PackWait::None:
      case PackWait::Ended: break;
    }
    DosFile file;
    WaitTurn end = WaitTurn::Again;
    const IoStatus opened = OpenHeaderFile(file, files, 1, OpenFor::Update, index, true, wait, end);
    if (end == WaitTurn::Broken) {
      result.Outcome = Landed::Broken;
      return result;
    }
    if (opened.Result != IoOk) {
      result.Outcome = Landed::Failed;
      result.Io = opened;
      return result;
    }

    int64_t found = index;
    const ApplyStep step =
        ApplyInFile(file, index, decision, files.TextPath, result.Written, wait, found, result.Relaid);
    const FileIdentity written = IdentityOf(file);
    const IoStatus closed = CloseFile(file);
    switch (step.Outcome) {
      case Applied::Broken: result.Outcome = Landed::Broken; return result;
      case Applied::Failed:
        result.Outcome = Landed::Failed;
        result.Io = step.Io;
        result.StatusByte = step.StatusByte;
        result.Written = step.Written;
        result.Unconfirmed = step.Unconfirmed;
        return result;
      case Applied::Replaced:
        result.Relaid = true;
        continue;
      case Applied::Done:
        result.Outcome = found == index ? Landed::Here : Landed::Moved;
        result.Index = found;
        result.StatusByte = step.StatusByte;
        result.Written = true;
        if (step.Before.Exists) result.LookBefore = step.Before;
        if (step.After.Exists) result.LookAfter = step.After;
        break;
      case Applied::NotThere:
        // Between the pack's renames the old headers stand beside the new
        // texts: no digest agrees until the pack ends. Else a file missing
        // for a moment is looked at once more.
        if (!stale && LookForPack(files).Standing) continue;
        if (!settled && !result.Written) {
          settled = true;
          if (wait(WaitCause::Settle, index, true) == WaitTurn::Broken) {
            result.Outcome = Landed::Broken;
            return result;
          }
          continue;
        }
        result.Outcome = Landed::Gone;
        result.Index = index;
        result.Written = false;
        break;
    }
    result.MayBeLost = stale && result.Written;
    // Made durable, so the close has nothing left to lose; a failure there
    // is told all the same.
    if (closed.Result != IoOk && result.Written) {
      result.Outcome = Landed::Failed;
      result.Io = closed;
      return result;
    }
    // A pack begun meanwhile may have copied the record before the write:
    // the decision goes to the message in its new file once it ends (bits
    // set again change nothing where they already hold).
    if (!stale && result.Written && LookForPack(files).Standing) {
      result.Relaid = true;
      continue;
    }
    if (SameFile(written, IdentityAtPath(file.HostPath))) return result;
    result.Relaid = true;
  }
  result.Outcome = Landed::Failed;
  result.Io = Failure(IoLockViolation);
  result.Relaid = true;
  return result;
}

std::string RefusalWords(const IoStatus& status) {
  if (status.Result == IoOk || status.Result == IoFileNotFound) return {};
  return "Decisions can't be saved: " + FailureReason(status.Result, status.SysError) + ": ";
}

std::string SaveRefusal(const std::string& path, std::string& hostPath) {
  DosFile file;
  const IoStatus status = OpenFile(file, path, 1, OpenFor::Update);
  hostPath = file.HostPath.empty() ? path : file.HostPath;
  if (IsOpen(file)) CloseFile(file);
  return RefusalWords(status);
}

LocatedMessage LocateMessage(const BaseFiles& files, int64_t index, const MessageIdentity& identity,
                             uint8_t offeredFlags, WaitFn wait) {
  LocatedMessage located{.Outcome = Landed::Gone, .Index = index, .Header = MessageHeader{}, .Io = IoSuccess};
  switch (AwaitPackEnd(files, index, wait)) {
    case PackWait::Broken: located.Outcome = Landed::Broken; return located;
    case PackWait::Stopped: located.Outcome = Landed::Stopped; return located;
    default: break;
  }
  DosFile file;
  WaitTurn end = WaitTurn::Again;
  located.Io = OpenHeaderFile(file, files, HeaderSize, OpenFor::Reading, index, true, wait, end);
  if (end == WaitTurn::Broken || end == WaitTurn::Stopped) {
    located.Outcome = end == WaitTurn::Broken ? Landed::Broken : Landed::Stopped;
    return located;
  }
  if (located.Io.Result != IoOk) {
    located.Outcome = Landed::Failed;
    return located;
  }
  size_t got = 0;
  located.Io = ReadRecordsAt(file, index, located.Header.Bytes.data(), 1, got);
  if (located.Io.Result == IoOk && got == 1 && IsOfferedMessage(located.Header, identity, offeredFlags, files.TextPath)) {
    located.Outcome = Landed::Here;
  } else if (located.Io.Result == IoOk) {
    const int64_t found = FindNearestRecord(file, index, [&](int64_t, const MessageHeader& record) {
      return IsOfferedMessage(record, identity, offeredFlags, files.TextPath);
    }, located.Io);
    if (found >= 0) {
      located.Io = ReadRecordsAt(file, found, located.Header.Bytes.data(), 1, got);
      if (located.Io.Result == IoOk && got == 1) {
        located = {.Outcome = Landed::Moved, .Index = found, .Header = located.Header, .Io = IoSuccess};
      }
    }
  }
  if (located.Io.Result != IoOk) located.Outcome = Landed::Failed;
  CloseFile(file);
  return located;
}

}  // namespace quor
